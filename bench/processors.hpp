#pragma once

// Running a benchmark on a given number of processors. Header-only.
#include <sched.h>

namespace minutari::bench {

// Restricts the process to the first `count` processors it was allowed to run on when it started; false when
// there are not as many. Threads started afterwards inherit the choice.
inline bool pin_to(int count) {
  static const cpu_set_t allowed = [] {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) != 0) CPU_ZERO(&set);
    return set;
  }();
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &chosen);
    ++taken;
  }
  return CPU_COUNT(&chosen) == count && sched_setaffinity(0, sizeof(chosen), &chosen) == 0;
}

}  // namespace minutari::bench
