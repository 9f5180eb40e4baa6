#include "core/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace minutari::text {

std::u32string decode_utf8(std::string_view bytes) {
  std::u32string scalars;
  scalars.reserve(bytes.size());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t offset = 0;
  while (offset < length) {
    UChar32 scalar = 0;
    U8_NEXT_OR_FFFD(data, offset, length, scalar);
    scalars.push_back(static_cast<char32_t>(scalar));
  }
  return scalars;
}

void append_utf8(std::string& out, char32_t scalar) {
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool failed = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, static_cast<UChar32>(scalar), failed);
  if (failed) {
    append_utf8(out, U'\uFFFD');
    return;
  }
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::string encode_utf8(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (char32_t scalar : scalars) append_utf8(out, scalar);
  return out;
}

bool is_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t offset = 0;
  while (offset < length) {
    UChar32 scalar = 0;
    U8_NEXT(data, offset, length, scalar);
    if (scalar < 0) return false;
  }
  return true;
}

std::string valid_utf8(std::string_view bytes) {
  // Nearly every text is well-formed already; only the others pay for decoding.
  if (is_utf8(bytes)) return std::string(bytes);
  return encode_utf8(decode_utf8(bytes));
}

std::size_t offset_in_valid_utf8(std::string_view bytes, std::size_t offset) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  int32_t at = 0;
  std::size_t valid_offset = 0;
  while (at < length) {
    int32_t next = at;
    UChar32 scalar = 0;
    U8_NEXT_OR_FFFD(data, next, length, scalar);
    if (static_cast<std::size_t>(next) > offset) break;
    valid_offset += static_cast<std::size_t>(U8_LENGTH(scalar));
    at = next;
  }
  return valid_offset;
}

bool is_white_space(char32_t scalar) { return u_isUWhiteSpace(static_cast<UChar32>(scalar)) != 0; }

std::string trim_white_space(std::string_view text) { return valid_utf8(trim_white_space_view(text)); }

std::string_view trim_white_space_view(std::string_view text) {
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 scalar = 0;
    U8_NEXT_OR_FFFD(data, next, length, scalar);
    if (!is_white_space(static_cast<char32_t>(scalar))) break;
    begin = next;
  }
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 scalar = 0;
    U8_PREV_OR_FFFD(data, begin, previous, scalar);
    if (!is_white_space(static_cast<char32_t>(scalar))) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

bool is_alphabetic(char32_t scalar) { return u_isUAlphabetic(static_cast<UChar32>(scalar)) != 0; }

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool mentions(std::string_view text, std::string_view part) {
  return to_lower(text).find(to_lower(part)) != std::string::npos;
}

std::string cut_with_ellipsis(std::string_view text, std::size_t max_chars) {
  const std::u32string scalars = decode_utf8(text);
  if (scalars.size() <= max_chars) return std::string(text);
  return encode_utf8(std::u32string_view(scalars).substr(0, max_chars)) + "\u2026";
}

std::string to_lower(std::string_view text) {
  std::string lower;
  icu::UnicodeString::fromUTF8(icu::StringPiece(valid_utf8(text))).toLower(icu::Locale::getRoot()).toUTF8String(lower);
  return lower;
}

std::size_t char_boundary_at_or_before(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  auto at = static_cast<int32_t>(offset);
  U8_SET_CP_START(data, 0, at);
  return static_cast<std::size_t>(at);
}

std::size_t next_char_boundary(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return text.size();
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  auto at = static_cast<int32_t>(offset);
  U8_FWD_1(data, at, static_cast<int32_t>(text.size()));
  return static_cast<std::size_t>(at);
}

}  // namespace minutari::text
