#include "core/audio/diarize2.hpp"

#include <algorithm>
#include <limits>
#include <map>

namespace minutari::audio::diarize2 {

std::vector<Window> make_windows(std::span<const vad::Cluster> clusters, const DiarizeParams& params,
                                 std::size_t track_length) {
  const std::size_t width = params.window_samples;
  const std::size_t hop = std::max<std::size_t>(params.hop_samples, 1);
  std::vector<Window> windows;
  for (const auto& cluster : clusters) {
    const std::size_t start = cluster.start;
    const std::size_t end = std::min(cluster.end, track_length);
    if (end <= start) continue;
    const std::size_t length = end - start;
    if (length < width) {
      if (length >= params.end_window_min_samples || length >= params.shortest_cluster_samples) {
        windows.push_back({start, end});
      }
      continue;
    }
    std::size_t position = start;
    for (; position + width <= end; position += hop) windows.push_back({position, position + width});
    if (end - position >= params.end_window_min_samples) windows.push_back({end - width, end});
  }
  return windows;
}

std::vector<SpeakerSegment> windows_to_turns(std::span<const Window> windows, std::span<const int32_t> labels) {
  std::vector<SpeakerSegment> turns;
  const std::size_t count = std::min(windows.size(), labels.size());
  for (std::size_t i = 0; i < count; ++i) {
    const SpeakerSegment turn{static_cast<int64_t>(windows[i].start * 1000 / sample_rate),
                              static_cast<int64_t>(windows[i].end * 1000 / sample_rate), labels[i]};
    if (!turns.empty()) {
      auto& previous = turns.back();
      if (previous.speaker == turn.speaker && turn.start_ms <= previous.end_ms) {
        previous.end_ms = std::max(previous.end_ms, turn.end_ms);
        continue;
      }
      if (previous.end_ms > turn.start_ms) previous.end_ms = turn.start_ms;
    }
    turns.push_back(turn);
  }
  std::erase_if(turns, [](const SpeakerSegment& turn) { return turn.end_ms <= turn.start_ms; });
  return turns;
}

namespace {

// The unit-length mean direction of each label's embeddings, and how many windows it has.
struct Centroids {
  std::vector<Embedding> directions;
  std::vector<std::size_t> windows;
};

Centroids centroids_of(std::span<const Embedding> embeddings, std::span<const int32_t> labels, std::size_t count) {
  std::vector<std::vector<double>> sums(count);
  Centroids result{std::vector<Embedding>(count), std::vector<std::size_t>(count, 0)};
  for (std::size_t i = 0; i < std::min(embeddings.size(), labels.size()); ++i) {
    if (labels[i] < 0) continue;
    const auto label = static_cast<std::size_t>(labels[i]);
    auto& sum = sums[label];
    if (result.windows[label] == 0) sum.assign(embeddings[i].size(), 0.0);
    const std::size_t shared = std::min(sum.size(), embeddings[i].size());
    sum.resize(shared);
    for (std::size_t d = 0; d < shared; ++d) sum[d] += embeddings[i][d];
    ++result.windows[label];
  }
  for (std::size_t label = 0; label < count; ++label) {
    result.directions[label].assign(sums[label].begin(), sums[label].end());
    scale_to_unit_length(result.directions[label]);
  }
  return result;
}

}  // namespace

void merge_minor_clusters(std::vector<SpeakerSegment>& turns, std::span<const Embedding> embeddings,
                          std::span<const int32_t> labels, int64_t minimum_talk_ms) {
  if (turns.empty()) return;
  int32_t largest = 0;
  for (int32_t label : labels) largest = std::max(largest, label);
  for (const auto& turn : turns) largest = std::max(largest, turn.speaker);
  const auto count = static_cast<std::size_t>(largest) + 1;

  const Centroids centroids = centroids_of(embeddings, labels, count);
  std::vector<int64_t> talk(count, 0);
  for (const auto& turn : turns) {
    if (turn.speaker < 0) continue;
    talk[static_cast<std::size_t>(turn.speaker)] += std::max<int64_t>(turn.end_ms - turn.start_ms, 0);
  }
  std::vector<std::size_t> major;
  for (std::size_t label = 0; label < count; ++label) {
    if (talk[label] >= minimum_talk_ms && centroids.windows[label] > 0) major.push_back(label);
  }

  if (!major.empty() && major.size() < count) {
    // Ties go to the lowest major label: a later candidate must be strictly nearer.
    std::vector<int32_t> mapped(count);
    for (std::size_t label = 0; label < count; ++label) {
      mapped[label] = static_cast<int32_t>(label);
      if (std::ranges::binary_search(major, label)) continue;
      double nearest = std::numeric_limits<double>::infinity();
      for (std::size_t candidate : major) {
        const double apart = distance(centroids.directions[label], centroids.directions[candidate]);
        if (apart < nearest) {
          nearest = apart;
          mapped[label] = static_cast<int32_t>(candidate);
        }
      }
    }
    for (auto& turn : turns) {
      if (turn.speaker >= 0) turn.speaker = mapped[static_cast<std::size_t>(turn.speaker)];
    }
    std::ranges::stable_sort(turns, {}, &SpeakerSegment::start_ms);

    std::vector<SpeakerSegment> merged;
    for (const auto& turn : turns) {
      if (!merged.empty() && merged.back().speaker == turn.speaker && turn.start_ms <= merged.back().end_ms) {
        merged.back().end_ms = std::max(merged.back().end_ms, turn.end_ms);
      } else {
        merged.push_back(turn);
      }
    }
    turns = std::move(merged);
  }
  renumber_dense(turns);
}

void renumber_dense(std::vector<SpeakerSegment>& turns) {
  std::map<int32_t, int32_t> numbers;
  for (auto& turn : turns) {
    const auto [entry, added] = numbers.try_emplace(turn.speaker, static_cast<int32_t>(numbers.size()));
    turn.speaker = entry->second;
  }
}

}  // namespace minutari::audio::diarize2
