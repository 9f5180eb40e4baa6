#include "core/demo/synth.hpp"

#include "core/fnv.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace minutari::demo {
namespace {

constexpr int64_t samples_per_ms = synth_sample_rate / 1000;
constexpr std::size_t tail_samples = 8000;

// One line of murmur: low-passed noise from a per-line generator, in bursts of 4.5 syllables a second with
// every fifth slot of 1/3.3 s nearly silent, under a half-sine fade over the whole line.
void add_murmur(std::span<float> line, uint64_t seed) {
  uint64_t state = seed | 1U;
  float low_pass = 0.0F;
  const auto length = static_cast<float>(line.size());
  for (std::size_t k = 0; k < line.size(); ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(synth_sample_rate);
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const float noise = static_cast<float>(state >> 40) / static_cast<float>(1U << 23) - 1.0F;
    low_pass += (noise - low_pass) * 0.2F;
    const float envelope = std::pow(std::max(std::sin(t * 28.274334F), 0.0F), 1.4F);
    const float gate = static_cast<int64_t>(t * 3.3F) % 5 == 4 ? 0.15F : 1.0F;
    const float value = gate * envelope * low_pass * 0.28F;
    const float fade = std::sin(static_cast<float>(k) / length * std::numbers::pi_v<float>);
    line[k] += fade * value;
  }
}

}  // namespace

SynthTracks synthesize_tracks(std::string_view key, std::span<const SeedSegment> segments, const Timeline& timeline) {
  const auto track_length = static_cast<std::size_t>(timeline.length_ms * samples_per_ms) + tail_samples;
  SynthTracks tracks{std::vector<float>(track_length, 0.0F), std::vector<float>(track_length, 0.0F)};
  const uint64_t key_hash = fnv1a_64(key);
  for (std::size_t i = 0; i < segments.size() && i < timeline.segments.size(); ++i) {
    const auto [start_ms, end_ms] = timeline.segments[i];
    const auto first = static_cast<std::size_t>(start_ms * samples_per_ms);
    const auto last = std::min(static_cast<std::size_t>(end_ms * samples_per_ms), track_length);
    if (first >= last) continue;
    auto& track = segments[i].speaker == own_speaker_label ? tracks.mic : tracks.sys;
    const uint64_t seed = ((i + 1) * 11400714819323198485ULL) ^ key_hash;
    add_murmur(std::span(track).subspan(first, last - first), seed);
  }
  return tracks;
}

}  // namespace minutari::demo
