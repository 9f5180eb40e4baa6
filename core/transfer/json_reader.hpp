#pragma once

#include "core/error.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A strict, position-aware JSON reader for text from outside. It reads one value at a time in the order the
// caller asks for them, so a record reader can refuse the first value it does not accept and say where:
// every refusal ends with " at line L column C" (1-based lines and byte columns) naming the last byte read:
// the end of a value refused for its type or range, or the unexpected character itself (column 0 before
// the first byte of a line). Skipping a value needs memory only for its nesting, never for its content.
namespace minutari::transfer::json {

// A JSON number as met: an integer that fits 64 bits (signed when negative, unsigned otherwise), or any other
// number (fraction, exponent, or too large), which counts as floating point.
struct Number {
  enum class Kind { signed_integer, unsigned_integer, floating };
  Kind kind = Kind::signed_integer;
  int64_t signed_value = 0;
  uint64_t unsigned_value = 0;
  std::string_view text;
};

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The first character of the next value or token after white space, without taking it; none at the end.
  std::optional<char> peek();
  // Takes `token` after white space, or refuses with "expected `<token>`".
  Status expect(char token);
  // Takes `token` after white space when it is next.
  bool take(char token);

  Result<std::string> string();
  Result<Number> number();
  Result<bool> boolean();
  // Takes a null when one is next.
  Result<bool> take_null();
  // Reads any well-formed value and drops it.
  Status skip_value();
  // Refuses anything but white space after the root value.
  Status end();

  // "<what> at line L column C" for the place reached: the last byte read.
  Error refusal(std::string_view what) const;
  // The same for a refusal of the character that comes next, which is taken first so the place names it.
  Error refusal_of_next(std::string_view what);
  // serde-style words for the value that starts next ("string \"x\"", "integer `1`", "map", ...), reading
  // and dropping it, for "invalid type" refusals.
  Result<std::string> describe_next_value();

 private:
  void skip_white_space();
  Result<std::string> read_string_token(bool keep);
  Status read_literal(std::string_view literal);
  Status skip_scalar();

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace minutari::transfer::json
