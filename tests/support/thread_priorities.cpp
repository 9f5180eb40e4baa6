#include "tests/support/thread_priorities.hpp"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace minutari::test {
namespace {

// From a thread's stat line: the fields after the command's closing parenthesis start at the state (field 3);
// the nice value is field 19 and the policy field 41.
std::optional<ThreadPriority> read_stat(const std::filesystem::path& stat) {
  std::ifstream in(stat);
  const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 1));
  const std::vector<std::string> after{std::istream_iterator<std::string>(fields), {}};
  if (after.size() <= 38) return std::nullopt;
  return ThreadPriority{std::stoi(after[38]), std::stoi(after[16])};
}

}  // namespace

std::map<pid_t, ThreadPriority> thread_priorities() {
  std::map<pid_t, ThreadPriority> threads;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    // A thread that ended while the folder was read has no stat left.
    if (auto priority = read_stat(task.path() / "stat")) threads[std::stoi(task.path().filename())] = *priority;
  }
  return threads;
}

ThreadPriority own_priority() { return thread_priorities().at(gettid()); }

ThreadPriority batch_work() {
  const auto main_thread = read_stat(std::filesystem::path("/proc/self/task") / std::to_string(getpid()) / "stat");
  return {SCHED_BATCH, std::min((main_thread ? main_thread->nice : 0) + 10, 19)};
}

}  // namespace minutari::test
