#include "mcp/line_reader.hpp"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace minutari::mcp {

bool LineReader::fill() {
  if (ended_) return false;
  buffer_.erase(0, start_);
  start_ = 0;
  pollfd ready[]{{.fd = fd_, .events = POLLIN, .revents = 0}, {.fd = stop_fd_, .events = POLLIN, .revents = 0}};
  int polled = 0;
  do {
    polled = ::poll(ready, 2, -1);
  } while (polled < 0 && errno == EINTR);
  char chunk[65536];
  ssize_t got = 0;
  if (polled > 0 && ready[1].revents == 0) {
    do {
      got = ::read(fd_, chunk, sizeof chunk);
    } while (got < 0 && errno == EINTR);
  }
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  buffer_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

std::optional<Line> LineReader::next() {
  bool too_long = false;
  std::size_t scanned = start_;  // no line feed in [start_, scanned)
  for (;;) {
    const std::size_t end = buffer_.find('\n', scanned);
    if (end != std::string::npos) {
      Line line{.text = too_long ? std::string() : buffer_.substr(start_, end - start_), .too_long = too_long};
      start_ = end + 1;
      if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
      return line;
    }
    if (buffer_.size() - start_ > max_length_) {
      too_long = true;
      start_ = buffer_.size();
    }
    const std::size_t pending = buffer_.size() - start_;
    if (!fill()) break;
    scanned = pending;  // fill() moved the pending bytes to the front
  }
  if (!too_long && start_ >= buffer_.size()) return std::nullopt;
  Line line{.text = too_long ? std::string() : buffer_.substr(start_), .too_long = too_long};
  start_ = buffer_.size();
  return line;
}

}  // namespace minutari::mcp
