#include "core/audio/diarize.hpp"

#include <algorithm>

namespace minutari::audio::diarize {

std::vector<std::optional<int32_t>> speaker_for_each(std::span<const std::pair<int64_t, int64_t>> segments,
                                                     std::span<const SpeakerSegment> turns) {
  std::vector<std::optional<int32_t>> speakers;
  speakers.reserve(segments.size());
  for (const auto& [start, end] : segments) {
    std::optional<int32_t> speaker;
    int64_t best = 0;
    for (const auto& turn : turns) {
      const int64_t overlap = std::min(turn.end_ms, end) - std::max(turn.start_ms, start);
      if (overlap > best) {
        best = overlap;
        speaker = turn.speaker;
      }
    }
    speakers.push_back(speaker);
  }
  return speakers;
}

}  // namespace minutari::audio::diarize
