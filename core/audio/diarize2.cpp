#include "core/audio/diarize2.hpp"

#include "core/audio/embedding_extractor.hpp"
#include "core/log.hpp"
#include "core/models/download.hpp"

namespace minutari::audio::diarize2 {
namespace {

constexpr std::string_view log_target = "minutari_core::audio::diarize2";

// The separation always uses this row of the catalogue, whatever model the settings choose for the prefetch.
const models::ModelFile& embedding_model() { return models::embedding_models[3].file; }

Result<std::vector<SpeakerSegment>> separate(const std::vector<float>& track) {
  auto model = models::ensure_file(embedding_model(), [](float) {});
  if (!model) return std::unexpected(std::move(model.error()).context("ensure multilingual embedding model"));
  if (track.empty()) return std::vector<SpeakerSegment>{};

  const DiarizeParams params;
  auto clusters = vad::speech_clusters(track, params.cluster_pad_ms, params.cluster_join_gap_ms);
  if (!clusters) return std::unexpected(std::move(clusters.error()));
  const auto windows = make_windows(*clusters, params, track.size());
  if (windows.empty()) return std::vector<SpeakerSegment>{};
  MINUTARI_LOG_INFO("diarize2: {} speech regions → {} windows", clusters->size(), windows.size());

  auto extractor = new_extractor(*model);
  if (!extractor) return fail("init embedding extractor: " + extractor.error().text());
  std::vector<Embedding> embeddings;
  embeddings.reserve(windows.size());
  for (const Window& window : windows) {
    const std::vector<float> samples(track.begin() + static_cast<std::ptrdiff_t>(window.start),
                                     track.begin() + static_cast<std::ptrdiff_t>(window.end));
    auto embedding = extractor->compute(samples);
    if (!embedding) return fail("embedding: " + embedding.error().text());
    scale_to_unit_length(*embedding);
    embeddings.push_back(std::move(*embedding));
  }

  const auto labels = cluster(embeddings, params.merge_threshold);
  auto turns = windows_to_turns(windows, labels);
  merge_minor_clusters(turns, embeddings, labels, params.minor_speaker_ms);
  return turns;
}

}  // namespace

std::pair<Result<std::vector<SpeakerSegment>>, Elapsed> diarize_local(std::vector<float> track) {
  const auto started = std::chrono::steady_clock::now();
  auto turns = separate(track);
  return {std::move(turns), std::chrono::steady_clock::now() - started};
}

}  // namespace minutari::audio::diarize2
