#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/audio/gate.hpp"
#include "core/error.hpp"

// The microphone is recognised as its speech only: the speech clusters joined by short silences. The kept-span
// table carries times found on that compacted audio back to the microphone track.
namespace minutari::transcribe {

// Silence put after every span of the compacted audio: 200 ms.
inline constexpr std::size_t compact_gap_samples = 3200;

struct KeptSpan {
  uint64_t compact_start = 0;  // first sample in the compacted audio
  uint64_t orig_start = 0;     // first sample in the gated microphone track
  uint64_t len = 0;
  bool operator==(const KeptSpan&) const = default;
};

struct CompactedSpeech {
  std::vector<float> audio;
  std::vector<KeptSpan> spans;  // in order; both starts increase from row to row
};

// The speech clusters (pad 200 ms, merge gap 600 ms) of the gated microphone track, each followed by 200 ms of
// silence. Never fails: when the clusters cannot be found the whole track is kept as one span.
CompactedSpeech compact_speech(std::span<const float> gated);

// The compaction of `gated` by clusters already found, or by the whole track when finding them failed.
CompactedSpeech compact_clusters(std::span<const float> gated, const Result<std::vector<audio::vad::Cluster>>& clusters);

// A time in milliseconds on the compacted audio as a time on the microphone track. Times in the silence after
// a span, or past the last span, map to that span's end; negative times count as 0; an empty table gives 0.
uint64_t remap_ms(std::span<const KeptSpan> spans, int64_t compact_ms);

}  // namespace minutari::transcribe
