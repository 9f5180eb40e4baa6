#pragma once

#include <sys/types.h>

#include <filesystem>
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

// Changes to this process's environment for a child: a value sets a variable, nullopt unsets it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

// Runs a program to completion with the environment changed by `env` and returns its exit code and both
// output streams.
ProcessOutput run_process(const std::vector<std::string>& argv, const EnvironmentChanges& env = {});

// The same with the program's standard output on a terminal of its own (a pseudo-terminal), as when a user
// starts it from one.
ProcessOutput run_on_terminal(const std::vector<std::string>& argv, const EnvironmentChanges& env = {});

// Starts a program (looked up on PATH) with the environment changed by `env`, its output appended to
// `output`; it is killed when this process ends, also by a crash or ctest's time-out. Returns its pid.
pid_t spawn_tied(const std::vector<std::string>& argv, const EnvironmentChanges& env,
                 const std::filesystem::path& output);

}  // namespace minutari::test
