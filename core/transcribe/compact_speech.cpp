#include "core/transcribe/compact_speech.hpp"

#include <algorithm>
#include <limits>

#include "core/log.hpp"

namespace minutari::transcribe {

constexpr std::string_view log_target = "minutari_core::transcribe::compact_speech";

namespace {

constexpr unsigned cluster_pad_ms = 200;
constexpr unsigned cluster_merge_gap_ms = 600;
constexpr uint64_t samples_per_ms = 16;

}  // namespace

CompactedSpeech compact_clusters(std::span<const float> gated,
                                 const Result<std::vector<audio::vad::Cluster>>& clusters) {
  std::vector<audio::vad::Cluster> whole_track;
  if (!clusters) {
    // Dropping the clusters would silently drop everything the user said; recognising the whole track only
    // costs time.
    MINUTARI_LOG_WARN("speech clusters failed, recognising the whole microphone track: {}", clusters.error().text());
    if (!gated.empty()) whole_track.push_back({0, gated.size()});
  }
  const auto& kept = clusters ? *clusters : whole_track;

  CompactedSpeech compacted;
  std::size_t total = 0;
  for (const auto& cluster : kept) total += cluster.end - cluster.start + compact_gap_samples;
  compacted.audio.reserve(total);
  compacted.spans.reserve(kept.size());
  for (const auto& cluster : kept) {
    compacted.spans.push_back({compacted.audio.size(), cluster.start, cluster.end - cluster.start});
    compacted.audio.insert(compacted.audio.end(), gated.begin() + static_cast<std::ptrdiff_t>(cluster.start),
                           gated.begin() + static_cast<std::ptrdiff_t>(cluster.end));
    compacted.audio.insert(compacted.audio.end(), compact_gap_samples, 0.0f);
  }
  return compacted;
}

CompactedSpeech compact_speech(std::span<const float> gated) {
  return compact_clusters(gated, audio::vad::speech_clusters(gated, cluster_pad_ms, cluster_merge_gap_ms));
}

uint64_t remap_ms(std::span<const KeptSpan> spans, int64_t compact_ms) {
  if (spans.empty()) return 0;
  constexpr auto largest_ms = static_cast<int64_t>(std::numeric_limits<uint64_t>::max() / samples_per_ms);
  const uint64_t s = static_cast<uint64_t>(std::clamp<int64_t>(compact_ms, 0, largest_ms)) * samples_per_ms;
  if (s < spans.front().compact_start) return 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const KeptSpan& span = spans[i];
    if (s >= span.compact_start && s < span.compact_start + span.len) {
      return (span.orig_start + (s - span.compact_start)) / samples_per_ms;
    }
    const bool in_silence_after = s >= span.compact_start + span.len &&
                                  (i + 1 == spans.size() || spans[i + 1].compact_start > s);
    if (in_silence_after) return (span.orig_start + span.len) / samples_per_ms;
  }
  return 0;
}

}  // namespace minutari::transcribe
