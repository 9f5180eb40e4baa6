#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

// Who speaks when on the far side's track, and which speaker each recognised segment belongs to.
namespace minutari::audio::diarize {

// One speaker turn; times in ms from the start of the track, end exclusive. A run's turns come in increasing
// start order with speakers numbered 0, 1, 2 ... in order of first appearance.
struct SpeakerSegment {
  int64_t start_ms = 0;
  int64_t end_ms = 0;
  int32_t speaker = 0;
  bool operator==(const SpeakerSegment&) const = default;
};

// For each (start_ms, end_ms) segment, the speaker of the turn that overlaps it most (the earliest such turn
// on a tie); none when no turn overlaps it by more than 0 ms.
std::vector<std::optional<int32_t>> speaker_for_each(std::span<const std::pair<int64_t, int64_t>> segments,
                                                     std::span<const SpeakerSegment> turns);

}  // namespace minutari::audio::diarize
