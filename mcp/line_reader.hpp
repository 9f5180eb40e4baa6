#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Lines from a file descriptor, each bounded before it is kept: a line longer than the bound is read to its
// end and dropped, so one huge message costs no more memory than the bound.
namespace minutari::mcp {

struct Line {
  std::string text;  // without its line feed (and a carriage return before it)
  bool too_long = false;
};

class LineReader {
 public:
  LineReader(int fd, std::size_t max_length) : fd_(fd), max_length_(max_length) {}
  // None at the end of input.
  std::optional<Line> next();

 private:
  bool fill();

  int fd_;
  std::size_t max_length_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool ended_ = false;
};

}  // namespace minutari::mcp
