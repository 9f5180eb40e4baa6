#include "tests/support/mcp_session.hpp"

#include "tests/support/wait.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace minutari::test {

namespace {

// Only a guard against a server that hangs; never a measure of speed.
constexpr int read_guard_ms = 120'000;

}  // namespace

McpSession::McpSession(const std::string& server) {
  std::signal(SIGPIPE, SIG_IGN);
  int to_server[2], from_server[2];
  if (pipe2(to_server, O_CLOEXEC) != 0 || pipe2(from_server, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const auto errors_file = folder_ / "stderr";
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int err = open(errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || dup2(to_server[0], STDIN_FILENO) < 0 || dup2(from_server[1], STDOUT_FILENO) < 0 ||
        dup2(err, STDERR_FILENO) < 0) {
      _exit(126);
    }
    char* argv[] = {const_cast<char*>(server.c_str()), nullptr};
    execve(argv[0], argv, environ);
    _exit(127);
  }
  close(to_server[0]);
  close(from_server[1]);
  input_ = to_server[1];
  output_ = from_server[0];
}

McpSession::~McpSession() {
  close_input();
  close_output();
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

void McpSession::send(const std::string& line) {
  const std::string framed = line + "\n";
  std::size_t written = 0;
  while (written < framed.size()) {
    // At most what a pipe that polls writable takes without blocking, so that a slow reader is waited for
    // only as long as wait_ms allows.
    pollfd ready{.fd = input_, .events = POLLOUT, .revents = 0};
    if (poll(&ready, 1, wait_ms()) <= 0) throw std::runtime_error("the server read no more of the line");
    const ssize_t count = write(input_, framed.data() + written, std::min<std::size_t>(framed.size() - written, PIPE_BUF));
    if (count <= 0) throw std::runtime_error("the server stopped reading");
    written += static_cast<std::size_t>(count);
  }
}

void McpSession::limit_time(std::chrono::steady_clock::duration limit) {
  deadline_ = std::chrono::steady_clock::now() + limit;
}

int McpSession::wait_ms() const {
  if (!deadline_) return read_guard_ms;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, read_guard_ms));
}

std::string McpSession::read_line() {
  for (;;) {
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    pollfd ready{.fd = output_, .events = POLLIN, .revents = 0};
    if (poll(&ready, 1, wait_ms()) <= 0) throw std::runtime_error("the server wrote no line");
    char chunk[65536];
    const ssize_t count = read(output_, chunk, sizeof chunk);
    if (count <= 0) throw std::runtime_error("the server closed its output; stderr: " + errors());
    pending_.append(chunk, static_cast<std::size_t>(count));
  }
}

void McpSession::wait_for_output() {
  if (!pending_.empty()) return;
  pollfd ready{.fd = output_, .events = POLLIN, .revents = 0};
  if (poll(&ready, 1, wait_ms()) <= 0) throw std::runtime_error("the server wrote nothing");
}

std::optional<long> McpSession::main_thread_waits_in() const {
  std::ifstream call("/proc/" + std::to_string(pid_) + "/syscall");
  long number = -1;
  if (!(call >> number)) return std::nullopt;
  return number;
}

void McpSession::wait_until_input_handled() {
  // Waiting for input with none left unread, it has handled every line; waiting for a lock, it waits for
  // the call thread's answer to be read before it can write its own.
  const bool handled = wait_until([&] {
    const auto call = main_thread_waits_in();
    if (call == SYS_futex) return true;
    int unread = 0;
    return (call == SYS_poll || call == SYS_ppoll) && ioctl(input_, FIONREAD, &unread) == 0 && unread == 0;
  });
  if (!handled) throw std::runtime_error("the server did not read its input");
}

std::string McpSession::exchange(const std::string& line) {
  send(line);
  return read_line();
}

nlohmann::json McpSession::request(const std::string& method, const nlohmann::json& params) {
  const nlohmann::json message{{"jsonrpc", "2.0"}, {"id", next_id_++}, {"method", method}, {"params", params}};
  return nlohmann::json::parse(exchange(message.dump()));
}

nlohmann::json McpSession::initialize(const std::string& revision) {
  auto response = request("initialize", {{"protocolVersion", revision},
                                         {"capabilities", nlohmann::json::object()},
                                         {"clientInfo", {{"name", "protocol-test"}, {"version", "1"}}}});
  send(R"({"jsonrpc":"2.0","method":"notifications/initialized"})");
  return response.at("result");
}

nlohmann::json McpSession::call(const std::string& tool, const nlohmann::json& arguments) {
  return request("tools/call", {{"name", tool}, {"arguments", arguments}}).at("result");
}

int McpSession::finish() {
  close_input();
  return wait_for_end();
}

void McpSession::close_input() {
  if (input_ >= 0) close(std::exchange(input_, -1));
}

void McpSession::close_input_and_wait_until_read() {
  close_input();
  // Nothing is left to read: once it waits on a futex, the main thread waits for a lock or a thread.
  if (!wait_until([&] { return main_thread_waits_in() == SYS_futex; })) {
    throw std::runtime_error("the server did not read the end of its input");
  }
}

int McpSession::wait_for_end() {
  while (output_ >= 0) {
    pollfd ready{.fd = output_, .events = POLLIN, .revents = 0};
    if (poll(&ready, 1, wait_ms()) <= 0) throw std::runtime_error("the server did not end");
    char chunk[65536];
    const ssize_t count = read(output_, chunk, sizeof chunk);
    if (count <= 0) close_output();
    if (count > 0) pending_.append(chunk, static_cast<std::size_t>(count));
  }
  rest_ = std::exchange(pending_, {});
  int status = 0;
  if (!wait_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, std::chrono::milliseconds(wait_ms()))) {
    throw std::runtime_error("the server did not end");
  }
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void McpSession::close_output() {
  if (output_ >= 0) close(std::exchange(output_, -1));
}

std::string McpSession::errors() const {
  std::ifstream in(folder_ / "stderr");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double McpSession::status_kb(const std::string& field) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1));
  }
  return -1;
}

}  // namespace minutari::test
