#include "tests/support/process.hpp"

#include "tests/support/temp_dir.hpp"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

namespace {

// A pseudo-terminal whose far end stands for a child's standard output, as a user's terminal does.
class Terminal {
 public:
  Terminal() {
    near_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (near_ < 0 || grantpt(near_) != 0 || unlockpt(near_) != 0 || ptsname_r(near_, name, sizeof name) != 0)
      throw std::runtime_error("no pseudo-terminal");
    // Held open here until the child has its own, so that reading never meets a terminal nobody holds.
    far_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (far_ < 0) throw std::runtime_error("cannot open the pseudo-terminal's far end");
  }
  ~Terminal() {
    close_far();
    close(near_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int far() const { return far_; }
  void close_far() {
    if (far_ >= 0) close(far_);
    far_ = -1;
  }
  // Everything written until the last holder of the far end closed it.
  std::string read_all() {
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(near_, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR);)
      if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
    return text;
  }

 private:
  int near_ = -1;
  int far_ = -1;
};

ProcessOutput run_capturing(const std::vector<std::string>& argv, const EnvironmentChanges& env, Terminal* terminal) {
  TempDir capture;
  const auto out_file = capture / "out";
  const auto err_file = capture / "err";
  const PreparedExec program(argv, env);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int out = terminal != nullptr ? terminal->far() : open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
    program.exec();
  }
  ProcessOutput result;
  if (terminal != nullptr) {
    terminal->close_far();
    result.out = terminal->read_all();
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (terminal == nullptr) result.out = slurp(out_file);
  result.err = slurp(err_file);
  return result;
}

}  // namespace

ProcessOutput run_process(const std::vector<std::string>& argv, const EnvironmentChanges& env) {
  return run_capturing(argv, env, nullptr);
}

ProcessOutput run_on_terminal(const std::vector<std::string>& argv, const EnvironmentChanges& env) {
  Terminal terminal;
  return run_capturing(argv, env, &terminal);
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
