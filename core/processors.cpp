#include "core/processors.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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

void run_side_by_side(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (count == 0) return;
  std::vector<std::jthread> helpers;
  helpers.reserve(count - 1);
  for (std::size_t index = 1; index < count; ++index) helpers.emplace_back(task, index);
  task(0);
}

void run_on_threads(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task) {
  std::atomic<std::size_t> next{0};
  run_side_by_side(std::min<std::size_t>(count, threads), [&](std::size_t) {
    for (std::size_t index = next++; index < count; index = next++) task(index);
  });
}

}  // namespace minutari
