#include "core/processors.hpp"

#include <sched.h>

#include <algorithm>

namespace minutari {

std::optional<unsigned> usable_processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return std::nullopt;
  const int count = CPU_COUNT(&allowed);
  if (count <= 0) return std::nullopt;
  return static_cast<unsigned>(count);
}

unsigned thread_budget() { return std::min(usable_processors().value_or(4), 8u); }

}  // namespace minutari
