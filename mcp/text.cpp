#include "mcp/text.hpp"

#include <algorithm>
#include <cctype>

namespace minutari::mcp {

namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Characters the full-text index keeps inside a word: letters and digits of any script (every non-ASCII
// byte counts, as the index's tokenizer sees most of them as word characters) and "_".
bool is_word_byte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x80 || std::isalnum(value) != 0 || byte == '_';
}

}  // namespace

std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char byte) { return !is_continuation(byte); }));
}

std::optional<std::string> short_prefix_term(std::string_view query, std::size_t min_length) {
  for (std::size_t star = query.find('*'); star != std::string_view::npos; star = query.find('*', star + 1)) {
    std::size_t word_end = star;
    if (word_end > 0 && query[word_end - 1] == '"') --word_end;  // a quoted phrase's last word
    std::size_t word_start = word_end;
    while (word_start > 0 && is_word_byte(query[word_start - 1])) --word_start;
    const std::string_view word = query.substr(word_start, word_end - word_start);
    if (code_points(word) < min_length) return std::string(query.substr(word_start, star + 1 - word_start));
  }
  return std::nullopt;
}

}  // namespace minutari::mcp
