#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "core/audio/vad.hpp"
#include "core/error.hpp"

namespace minutari::audio::vad {

// A stretch of speech as sample indices [start, end) into the input.
struct Cluster {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const Cluster&) const = default;
};

// Runs of speech widened by pad_ms on each side, runs closer than merge_gap_ms joined, and clusters much
// quieter than the loudest one dropped (a cough or a far-away voice is not worth recognising).
Result<std::vector<Cluster>> speech_clusters(std::span<const float> samples, unsigned pad_ms, unsigned merge_gap_ms);

// The input with every frame farther than pad_frames from speech set to zero; always as long as the input.
Result<std::vector<float>> gate_speech_only(std::span<const float> samples, unsigned pad_frames);

// The two steps above on decisions already made, so they can be checked against any script of decisions.
std::vector<Cluster> clusters_from_decisions(std::span<const float> samples, const FrameDecisions& decisions,
                                             unsigned pad_ms, unsigned merge_gap_ms);
std::vector<float> gate_by_decisions(std::span<const float> samples, const FrameDecisions& decisions,
                                     unsigned pad_frames);

}  // namespace minutari::audio::vad
