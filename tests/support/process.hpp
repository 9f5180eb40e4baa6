#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace minutari::test {

struct ProcessOutput {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs a program to completion with this process's environment changed by `env` (nullopt unsets a
// variable) and returns its exit code and both output streams.
ProcessOutput run_process(const std::vector<std::string>& argv,
                          const std::map<std::string, std::optional<std::string>>& env = {});

}  // namespace minutari::test
