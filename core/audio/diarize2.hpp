#pragma once

#include "core/audio/diarize.hpp"
#include "core/audio/gate.hpp"
#include "core/error.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Local speaker separation of the far side's track: speech clusters cut into short windows, one voice
// embedding per window, average-linkage clustering of the embeddings, then turns with the minor speakers
// folded into the nearest major one.
namespace minutari::audio::diarize2 {

using diarize::SpeakerSegment;

struct DiarizeParams {
  unsigned cluster_pad_ms = 200;
  unsigned cluster_join_gap_ms = 300;
  std::size_t window_samples = 32000;
  std::size_t hop_samples = 16000;
  std::size_t end_window_min_samples = 16000;
  std::size_t shortest_cluster_samples = 6400;
  float merge_threshold = 0.55f;
  int64_t minor_speaker_ms = 6000;
};

inline constexpr int32_t sample_rate = 16000;

// Sample indices [start, end) into the track.
struct Window {
  std::size_t start = 0;
  std::size_t end = 0;
  bool operator==(const Window&) const = default;
};

// One unit-length voice embedding per window.
using Embedding = std::vector<float>;

using Elapsed = std::chrono::steady_clock::duration;

// The whole run over the far side's 16 kHz track, with the time it took. The embedding model is made ready
// first, even for an empty track. Errors: "ensure multilingual embedding model" over the download's error;
// the error of `speech_clusters`; "init embedding extractor: <cause>"; "embedding: <cause>".
std::pair<Result<std::vector<SpeakerSegment>>, Elapsed> diarize_local(std::vector<float> track);

// The windows of the clusters, each cluster cut at the track's end: a cluster shorter than a window is one window
// (unless it is too short to use); a longer one is covered by whole windows a hop apart, plus one window ending at
// its end when the rest left over reaches the end-window minimum.
std::vector<Window> make_windows(std::span<const vad::Cluster> clusters, const DiarizeParams& params,
                                 std::size_t track_length);

// Divides by the length sqrt(sum of squares) when that is above 1e-9; a shorter vector stays as it is.
void scale_to_unit_length(Embedding& embedding);

// clamp(1 - a.b, 0, 2) of two unit-length embeddings.
double distance(std::span<const float> a, std::span<const float> b);

// One merge of average-linkage clustering: the two groups, each named by its lowest window index.
struct Merge {
  std::size_t first = 0;  // the lower of the two names
  std::size_t second = 0;
  double distance = 0.0;
  bool operator==(const Merge&) const = default;
};

// Every merge of average-linkage (UPGMA) clustering, in increasing order of distance. Memory: one 64-bit
// distance per pair.
std::vector<Merge> average_linkage(std::span<const Embedding> embeddings);

// One label per embedding: the merges at most `threshold` apart applied, groups numbered in order of their
// first window.
std::vector<int32_t> cluster(std::span<const Embedding> embeddings, float threshold);

// Labelled windows as turns in ms: runs of one speaker joined, an overlapped turn cut back where the next
// begins, empty turns dropped.
std::vector<SpeakerSegment> windows_to_turns(std::span<const Window> windows, std::span<const int32_t> labels);

// Speakers with less than `minimum_talk_ms` of talk folded into the major speaker with the nearest centroid,
// touching turns of one speaker joined, then `renumber_dense`.
void merge_minor_clusters(std::vector<SpeakerSegment>& turns, std::span<const Embedding> embeddings,
                          std::span<const int32_t> labels, int64_t minimum_talk_ms);

// Speakers numbered 0, 1, 2 ... in order of first appearance.
void renumber_dense(std::vector<SpeakerSegment>& turns);

}  // namespace minutari::audio::diarize2
