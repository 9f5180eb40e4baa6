#include "tests/support/process.hpp"

#include "tests/support/temp_dir.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace minutari::test {
namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A child's arguments and environment, made before the fork. Until it execs, the child of a threaded process
// may only make async-signal-safe calls: an allocation there waits for good on a lock that another thread
// held at the fork, as the sanitizers' allocator (which has no fork handler) showed by hanging a daemon's
// start now and then.
class PreparedExec {
 public:
  PreparedExec(const std::vector<std::string>& argv, const EnvironmentChanges& env) : args_(argv) {
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string entry = *variable;
      if (!env.contains(entry.substr(0, entry.find('=')))) variables_.push_back(entry);
    }
    for (const auto& [name, value] : env) {
      if (value) variables_.push_back(name + "=" + *value);
    }
    argv_ = pointers_to(args_);
    envp_ = pointers_to(variables_);
  }

  // Called in the child only.
  [[noreturn]] void exec() const {
    execvpe(argv_[0], argv_.data(), envp_.data());
    _exit(127);
  }

 private:
  static std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  std::vector<std::string> args_;
  std::vector<std::string> variables_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

}  // namespace

ProcessOutput run_process(const std::vector<std::string>& argv, const EnvironmentChanges& env) {
  TempDir capture;
  const auto out_file = capture / "out";
  const auto err_file = capture / "err";
  const PreparedExec program(argv, env);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
    program.exec();
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProcessOutput result;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = slurp(out_file);
  result.err = slurp(err_file);
  return result;
}

pid_t spawn_tied(const std::vector<std::string>& argv, const EnvironmentChanges& env,
                 const std::filesystem::path& output) {
  const PreparedExec program(argv, env);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the line above took effect.
  if (getppid() != parent) _exit(1);
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0) _exit(126);
  program.exec();
}

}  // namespace minutari::test
