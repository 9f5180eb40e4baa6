// minutari-mcp: the Model Context Protocol server that lets assistants read the meeting library. It speaks
// JSON-RPC over standard input and output and only reads, beside a running application.
#include "mcp/demo_setting.hpp"
#include "mcp/library.hpp"
#include "mcp/line_reader.hpp"
#include "mcp/server.hpp"

#include <csignal>
#include <cstdio>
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

bool write_line(int fd, std::string line) {
  line.push_back('\n');
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t count = ::write(fd, line.data() + written, line.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    written += static_cast<std::size_t>(count);
  }
  return true;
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
  if (const auto missing = library::open_read_only(demo_mode_on())) {
    std::fprintf(stderr, "minutari-mcp: no library to read, answering with empty results: %s\n", missing->c_str());
  }
  Server server;
  LineReader input(STDIN_FILENO, max_message_bytes);
  while (const auto line = input.next()) {
    if (line->too_long) {
      const auto refusal = error_response(nullptr, error_code::invalid_request, "Invalid Request: message too large");
      if (!write_line(protocol, refusal.dump())) return 0;
      continue;
    }
    if (line->text.find_first_not_of(" \t") == std::string::npos) continue;
    if (const auto reply = server.handle_line(line->text); reply && !write_line(protocol, *reply)) return 0;
  }
  return 0;
}
