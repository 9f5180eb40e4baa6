#include "core/processors.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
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

namespace {

// The kernel's count of runnable tasks on the whole machine, the reader among them (/proc/loadavg's fourth
// field, "runnable/all").
std::optional<unsigned> runnable_tasks() {
  std::ifstream loadavg("/proc/loadavg");
  std::string averages[3];
  unsigned runnable = 0;
  if (!(loadavg >> averages[0] >> averages[1] >> averages[2] >> runnable)) return std::nullopt;
  return runnable;
}

}  // namespace

std::optional<unsigned> free_processors() {
  const auto usable = usable_processors();
  if (!usable) return std::nullopt;
  const auto runnable = runnable_tasks();
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  if (!runnable || *runnable == 0 || online <= 0) return usable;
  const double busy = static_cast<double>(*runnable - 1) * *usable / static_cast<double>(online);
  return static_cast<unsigned>(std::max(1.0, std::round(*usable - busy)));
}

unsigned thread_budget() { return std::min(free_processors().value_or(4), 8u); }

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
