#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Lines from a file descriptor, each bounded before it is kept: a line longer than the bound is read to its
// end and dropped, so one huge message costs no more memory than the bound. Another descriptor can end the
// input early.
namespace minutari::mcp {

struct Line {
  std::string text;  // without its line feed (and a carriage return before it)
  bool too_long = false;
};

class LineReader {
 public:
  // The input ends early once `stop_fd` can be read.
  LineReader(int fd, std::size_t max_length, int stop_fd) : fd_(fd), stop_fd_(stop_fd), max_length_(max_length) {}
  // None at the end of input.
  std::optional<Line> next();

 private:
  bool fill();

  int fd_;
  int stop_fd_;
  std::size_t max_length_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool ended_ = false;
};

}  // namespace minutari::mcp
