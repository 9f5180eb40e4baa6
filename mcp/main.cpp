// minutari-mcp: the Model Context Protocol server that lets assistants read the meeting library. It speaks
// JSON-RPC over standard input and output and only reads, beside a running application.
#include "mcp/call_queue.hpp"
#include "mcp/demo_setting.hpp"
#include "mcp/library.hpp"
#include "mcp/line_reader.hpp"
#include "mcp/server.hpp"

#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Far above any request a client sends; a longer line is refused without being kept.
constexpr std::size_t max_message_bytes = 4 * 1024 * 1024;

// Standard output carries protocol messages only: the protocol keeps its own copy of it, and everything
// else that would write there (the core's log, libraries it loads) writes to standard error instead.
int take_protocol_output() {
  const int protocol = ::dup(STDOUT_FILENO);
  if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return -1;
  return protocol;
}

// Whole lines, one writer at a time: answers come from the reading thread and from the tool calls' thread.
class Output {
 public:
  explicit Output(int fd) : fd_(fd) {}

  // False once the client has gone.
  bool write_line(std::string line) {
    line.push_back('\n');
    const std::lock_guard lock(mutex_);
    std::size_t written = 0;
    while (written < line.size()) {
      const ssize_t count = ::write(fd_, line.data() + written, line.size() - written);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return false;
      written += static_cast<std::size_t>(count);
    }
    return true;
  }

 private:
  int fd_;
  std::mutex mutex_;
};

}  // namespace

int main() {
  using namespace minutari::mcp;
  std::signal(SIGPIPE, SIG_IGN);
  const int protocol = take_protocol_output();
  if (protocol < 0) {
    std::perror("minutari-mcp: standard output");
    return 1;
  }
  Output output(protocol);
  Server server(demo_mode_on());
  CallQueue calls([&](const ToolCall& call) { return server.run(call); },
                  [&](const std::string& line) { output.write_line(line); }, library::stop_reads);
  LineReader input(STDIN_FILENO, max_message_bytes);
  while (const auto line = input.next()) {
    if (line->too_long) {
      const auto refusal = error_response(nullptr, error_code::invalid_request, "Invalid Request: message too large");
      if (!output.write_line(refusal.dump())) return 0;
      continue;
    }
    if (line->text.find_first_not_of(" \t") == std::string::npos) continue;
    auto handled = server.handle_line(line->text);
    if (auto* call = std::get_if<ToolCall>(&handled)) calls.submit(std::move(*call));
    if (const auto* cancelled = std::get_if<Cancellation>(&handled)) calls.cancel(cancelled->request_id);
    if (const auto* reply = std::get_if<std::string>(&handled); reply && !output.write_line(*reply)) return 0;
  }
  return 0;
}
