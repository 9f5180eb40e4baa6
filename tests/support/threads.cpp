#include "tests/support/threads.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace minutari::test {

pid_t current_thread_id() { return gettid(); }

bool thread_sleeps(pid_t id) {
  std::ifstream file("/proc/self/task/" + std::to_string(id) + "/stat");
  std::stringstream text;
  text << file.rdbuf();
  // "<id> (<name>) <state> ...": the name may hold spaces and parentheses of its own.
  const std::string stat = text.str();
  const auto nameEnd = stat.rfind(')');
  return nameEnd != std::string::npos && stat.size() > nameEnd + 2 && stat[nameEnd + 2] == 'S';
}

}  // namespace minutari::test
