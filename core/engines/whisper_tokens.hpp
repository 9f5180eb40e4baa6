#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

// The text of each token of an exported Whisper model: its tokens.txt holds one token a line, its bytes in
// base64, a space, its number.
namespace minutari::engines::whisper {

class TokenTable {
 public:
  // Fails on a missing file or a line that is not "<base64> <number>".
  static Result<TokenTable> load(const std::filesystem::path& file);

  // The token's bytes; null for a number the table lacks (special tokens, timestamps).
  const std::string* text(int64_t token) const;

 private:
  std::unordered_map<int64_t, std::string> texts_;
};

}  // namespace minutari::engines::whisper
