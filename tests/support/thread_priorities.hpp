#pragma once

#include <sys/types.h>

#include <map>
#include <ostream>

namespace minutari::test {

struct ThreadPriority {
  int policy = 0;  // SCHED_OTHER, SCHED_BATCH, SCHED_IDLE, ...
  int nice = 0;
  bool operator==(const ThreadPriority&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ThreadPriority& p) {
  return out << "{policy " << p.policy << ", nice " << p.nice << "}";
}

// Every thread of this process by its id, with the policy and nice value the kernel reports for it in /proc.
std::map<pid_t, ThreadPriority> thread_priorities();

// The calling thread's.
ThreadPriority own_priority();

// What batch work started from this process runs at: SCHED_BATCH, 10 nice steps below the process's main
// thread (at most nice 19), so that a test run that is itself already lowered still sees the work lowered.
ThreadPriority batch_work();

}  // namespace minutari::test
