#pragma once

#include "core/demo/seed.hpp"
#include "core/demo/timeline.hpp"

#include <span>
#include <string_view>
#include <vector>

// The demo tracks: filtered noise shaped like murmured speech wherever someone talks on that side. The audio
// depends only on the key and the transcript, so every rebuild writes the same tracks.
namespace minutari::demo {

inline constexpr int synth_sample_rate = 16000;

struct SynthTracks {
  std::vector<float> mic;  // the lines labelled own_speaker_label
  std::vector<float> sys;  // everyone else's lines
};

// Both tracks are 16 kHz mono, the meeting's length plus half a second long.
SynthTracks synthesize_tracks(std::string_view key, std::span<const SeedSegment> segments, const Timeline& timeline);

}  // namespace minutari::demo
