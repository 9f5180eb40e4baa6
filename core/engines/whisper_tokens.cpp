#include "core/engines/whisper_tokens.hpp"

#include <charconv>
#include <fstream>
#include <optional>

namespace minutari::engines::whisper {
namespace {

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::optional<std::string> from_base64(std::string_view encoded) {
  std::string bytes;
  uint32_t bits = 0;
  int held = 0;
  for (char c : encoded) {
    if (c == '=') break;
    const int value = base64_value(c);
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<char>((bits >> held) & 0xff));
    }
  }
  return bytes;
}

}  // namespace

Result<TokenTable> TokenTable::load(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return fail("cannot read " + file.string());
  TokenTable table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const auto space = line.rfind(' ');
    int64_t number = 0;
    const char* end = line.data() + line.size();
    std::optional<std::string> text;
    if (space != std::string::npos &&
        std::from_chars(line.data() + space + 1, end, number).ptr == end) {
      text = from_base64(std::string_view(line).substr(0, space));
    }
    if (!text) return fail("malformed token line in " + file.string() + ": " + line);
    table.texts_[number] = std::move(*text);
  }
  return table;
}

const std::string* TokenTable::text(int64_t token) const {
  const auto found = texts_.find(token);
  return found == texts_.end() ? nullptr : &found->second;
}

}  // namespace minutari::engines::whisper
