#include "core/background_work.hpp"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <system_error>

namespace minutari::background {
namespace {

// Batch work runs this many nice steps below the thread that starts it, within the kernel's bound.
constexpr int batch_nice_steps = 10;
constexpr int lowest_nice = 19;

Status set_policy(pid_t thread, int policy) {
  const sched_param param{};
  if (sched_setscheduler(thread, policy, &param) != 0) {
    return fail("set scheduling policy: " + std::generic_category().message(errno));
  }
  return {};
}

}  // namespace

Status lower_calling_thread(Priority priority) {
  const pid_t self = gettid();
  if (priority == Priority::idle) return set_policy(self, SCHED_IDLE);
  if (auto set = set_policy(self, SCHED_BATCH); !set) return set;
  // Linux reads and applies a process's nice value for the one thread named. Lowered from where the thread
  // stands: an application started at a nice value of its own keeps its jobs below itself, and a thread can
  // never be raised above where it stands without privilege.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(self));
  if (nice == -1 && errno != 0) return fail("read nice value: " + std::generic_category().message(errno));
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(self), std::min(nice + batch_nice_steps, lowest_nice)) != 0) {
    return fail("set nice value: " + std::generic_category().message(errno));
  }
  return {};
}

void idle_batch_threads() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const std::string name = entry.path().filename().string();
    pid_t thread = 0;
    if (std::from_chars(name.data(), name.data() + name.size(), thread).ec != std::errc{}) continue;
    // A thread that ended meanwhile answers with an error and is passed over.
    if (sched_getscheduler(thread) == SCHED_BATCH) (void)set_policy(thread, SCHED_IDLE);
  }
}

}  // namespace minutari::background
