#pragma once

#include <cstdint>

namespace minutari::db {

// A stretch of a text's UTF-8 bytes, [start, end): where a search found it.
struct TextSpan {
  int64_t start = 0;
  int64_t end = 0;
  bool operator==(const TextSpan&) const = default;
};

}  // namespace minutari::db
