#pragma once

#include <cstdint>
#include <string>

namespace minutari::transcribe::whisper {

// One recognised stretch of speech, from local or cloud recognition; times in ms from the first sample given
// to the pass.
struct Segment {
  std::string text;
  int64_t start_ms = 0;
  int64_t end_ms = 0;
  bool operator==(const Segment&) const = default;
};

}  // namespace minutari::transcribe::whisper
