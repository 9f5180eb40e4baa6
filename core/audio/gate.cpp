#include "core/audio/gate.hpp"

#include <algorithm>
#include <cmath>

#include "core/audio/level.hpp"
#include "core/log.hpp"

namespace minutari::audio::vad {

constexpr std::string_view log_target = "minutari_core::audio::vad";

namespace {

constexpr unsigned frame_ms = 20;
constexpr float relative_floor = 0.12f;
constexpr float absolute_floor = 0.003f;

struct Run {
  std::size_t start = 0;  // frames
  std::size_t end = 0;
};

std::vector<Run> speech_runs(const FrameDecisions& decisions) {
  std::vector<Run> runs;
  for (std::size_t i = 0; i < decisions.size(); ++i) {
    if (!decisions[i]) continue;
    if (!runs.empty() && runs.back().end == i) {
      runs.back().end = i + 1;
    } else {
      runs.push_back({i, i + 1});
    }
  }
  return runs;
}

std::vector<Cluster> drop_quiet(std::span<const float> samples, std::vector<Cluster> clusters) {
  std::vector<float> levels;
  levels.reserve(clusters.size());
  float loudest = 0.0f;
  for (const Cluster& cluster : clusters) {
    levels.push_back(rms(samples.subspan(cluster.start, cluster.end - cluster.start)));
    if (levels.back() > loudest) loudest = levels.back();  // false for not-a-number
  }
  if (!(loudest > 0.0f)) return clusters;
  const float threshold = std::max(relative_floor * loudest, absolute_floor);
  std::vector<Cluster> kept;
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    if (!(levels[i] < threshold)) kept.push_back(clusters[i]);
  }
  return kept;
}

}  // namespace

std::vector<Cluster> clusters_from_decisions(std::span<const float> samples, const FrameDecisions& decisions,
                                             unsigned pad_ms, unsigned merge_gap_ms) {
  const std::size_t n = samples.size();
  const std::size_t pad = pad_ms / frame_ms;
  const std::size_t gap = merge_gap_ms / frame_ms;
  std::vector<Cluster> clusters;
  for (const Run& run : speech_runs(decisions)) {
    const std::size_t end = std::min(n, frame_samples * (run.end + pad));
    // The run's own start, unpadded, against the previous cluster's padded end.
    if (!clusters.empty() && frame_samples * run.start <= clusters.back().end + frame_samples * gap) {
      clusters.back().end = std::max(clusters.back().end, end);
    } else {
      const std::size_t start = std::min(n, frame_samples * (run.start > pad ? run.start - pad : 0));
      clusters.push_back({start, end});
    }
  }
  return drop_quiet(samples, std::move(clusters));
}

std::vector<float> gate_by_decisions(std::span<const float> samples, const FrameDecisions& decisions,
                                     unsigned pad_frames) {
  const std::size_t n = samples.size();
  const std::size_t frames = decisions.size();
  std::vector<float> gated(n, 0.0f);
  if (n == 0) return gated;

  // Each speech frame keeps itself and its neighbours up to pad_frames away on both sides.
  std::vector<bool> kept(frames, false);
  for (std::size_t i = 0; i < frames; ++i) {
    if (!decisions[i]) continue;
    const std::size_t first = i > pad_frames ? i - pad_frames : 0;
    const std::size_t last = std::min(frames - 1, i + static_cast<std::size_t>(pad_frames));
    std::fill(kept.begin() + static_cast<std::ptrdiff_t>(first), kept.begin() + static_cast<std::ptrdiff_t>(last) + 1,
              true);
  }

  std::size_t kept_frames = 0;
  std::size_t kept_samples = 0;
  for (std::size_t k = 0; k < frames; ++k) {
    if (!kept[k]) continue;
    const std::size_t start = std::min(n, k * frame_samples);
    const std::size_t end = std::min(n, start + frame_samples);
    std::copy(samples.begin() + static_cast<std::ptrdiff_t>(start), samples.begin() + static_cast<std::ptrdiff_t>(end),
              gated.begin() + static_cast<std::ptrdiff_t>(start));
    ++kept_frames;
    kept_samples += end - start;
  }
  const float percent = static_cast<float>(kept_samples) * 100.0f / static_cast<float>(n);
  MINUTARI_LOG_INFO("vad: kept {:.1f}% of samples as speech ({} of {} frames)", percent, kept_frames, frames);
  return gated;
}

Result<std::vector<Cluster>> speech_clusters(std::span<const float> samples, unsigned pad_ms, unsigned merge_gap_ms) {
  auto decisions = classify(samples);
  if (!decisions) return std::unexpected(std::move(decisions.error()));
  return clusters_from_decisions(samples, *decisions, pad_ms, merge_gap_ms);
}

Result<std::vector<float>> gate_speech_only(std::span<const float> samples, unsigned pad_frames) {
  auto decisions = classify(samples);
  if (!decisions) return std::unexpected(std::move(decisions.error()));
  return gate_by_decisions(samples, *decisions, pad_frames);
}

}  // namespace minutari::audio::vad
