// minutari-mcp: the Model Context Protocol server that lets assistants read the meeting library. It speaks
// JSON-RPC over standard input and output and only reads, beside a running application.
#include "mcp/call_queue.hpp"
#include "mcp/demo_setting.hpp"
#include "mcp/line_reader.hpp"
#include "mcp/server.hpp"

#include <csignal>
#include <cstdio>
#include <mutex>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

namespace mcp = minutari::mcp;

// Far above any request a client sends; a longer line is refused without being kept.
constexpr std::size_t max_message_bytes = 4 * 1024 * 1024;
// A client waits for its answers; one that sends far more calls than are answered is told the server is busy.
// Each call runs for at most its reading budget, so a hundred keep a client waiting minutes already.
constexpr mcp::CallQueue::Bounds waiting_bounds{.calls = 100, .bytes = 4 * max_message_bytes};

// Standard output carries protocol messages only: the protocol keeps its own copy of it, and everything
// else that would write there (the core's log, libraries it loads) writes to standard error instead.
int take_protocol_output() {
  const int protocol = ::dup(STDOUT_FILENO);
  if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return -1;
  return protocol;
}

// Whole lines, one writer at a time: answers come from the reading thread and from the tool calls' thread.
// A write that fails means the client has gone, which `gone()` then says to whoever waits for input.
class Output {
 public:
  explicit Output(int fd) : fd_(fd), gone_(::eventfd(0, EFD_CLOEXEC)) {}
  ~Output() { ::close(gone_); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // False once the client has gone.
  bool write_line(std::string line) {
    line.push_back('\n');
    const std::lock_guard lock(mutex_);
    std::size_t written = 0;
    while (written < line.size()) {
      const ssize_t count = ::write(fd_, line.data() + written, line.size() - written);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        (void)::eventfd_write(gone_, 1);
        return false;
      }
      written += static_cast<std::size_t>(count);
    }
    return true;
  }

  // Readable once a write has failed.
  int gone() const { return gone_; }

 private:
  int fd_;
  int gone_;
  std::mutex mutex_;
};

std::string busy(const mcp::Json& id) {
  return mcp::error_response(id, mcp::error_code::server_busy,
                        "Server busy: too many calls are waiting for an answer. Send this one again once earlier "
                        "calls are answered.")
      .dump();
}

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
  if (output.gone() < 0) {
    std::perror("minutari-mcp: eventfd");
    return 1;
  }
  Server server(demo_mode_on());
  // Before any line is read, so that the first call finds the library as ready as any later one does.
  server.prepare();
  // At the end of input, or once the client cannot be written to, the queue's end drops what waits and stops
  // what runs: nobody would read their answers.
  CallQueue calls([&](const ToolCall& call, std::stop_token stop) { return server.run(call, std::move(stop)); },
                  [&](const std::string& line) { output.write_line(line); }, waiting_bounds);
  LineReader input(STDIN_FILENO, max_message_bytes, output.gone());
  while (const auto line = input.next()) {
    if (line->too_long) {
      const auto refusal = error_response(nullptr, error_code::invalid_request, "Invalid Request: message too large");
      if (!output.write_line(refusal.dump())) return 0;
      continue;
    }
    if (line->text.find_first_not_of(" \t") == std::string::npos) continue;
    auto handled = server.handle_line(line->text);
    if (auto* call = std::get_if<ToolCall>(&handled)) {
      const Json id = call->id;
      if (!calls.submit(std::move(*call))) handled = busy(id);
    }
    if (const auto* cancelled = std::get_if<Cancellation>(&handled)) calls.cancel(cancelled->request_id);
    if (const auto* reply = std::get_if<std::string>(&handled); reply && !output.write_line(*reply)) return 0;
  }
  return 0;
}
