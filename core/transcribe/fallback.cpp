#include "core/transcribe/fallback.hpp"

#include "core/log.hpp"
#include "core/models/catalogue.hpp"
#include "core/models/whisper_variants.hpp"
#include "core/paths.hpp"
#include "core/transcribe/callbacks.hpp"

#include <optional>

namespace minutari::transcribe::whisper {
namespace {

constexpr std::string_view log_target = "minutari_core::transcribe::whisper";

}  // namespace

Result<Recognised> recognise_with_fallback(const Recogniser& recogniser, std::span<const Candidate> candidates,
                                           std::span<const float> samples, const ProgressCallback& progress,
                                           const SegmentCallback& new_segment) {
  if (candidates.empty()) return fail("no Whisper variant to try");
  std::optional<Error> last_error;
  for (const auto& candidate : candidates) {
    auto segments = recogniser.transcribe_at_temp(candidate.files, samples, 0.0f, progress, new_segment);
    if (!segments) {
      MINUTARI_LOG_WARN("whisper {} failed: {}", candidate.model_id, segments.error().text());
      last_error = std::move(segments.error());
      continue;
    }
    if (&candidate != &candidates.front()) {
      MINUTARI_LOG_WARN("whisper fell back: {} failed, transcribed with {}", candidates.front().model_id,
                        candidate.model_id);
    }
    return Recognised{std::move(*segments), candidate.variant};
  }
  return std::unexpected(std::move(*last_error));
}

Result<ModelFiles> model_files_for(uint8_t variant) {
  MINUTARI_TRY_CTX(paths, models::model_path_for(variant), "models dir");
  ModelFiles files{paths.encoder, paths.decoder, paths.tokens, {}};
  for (const auto& weights : models::whisper_spec(variant).external_weights) {
    MINUTARI_TRY_CTX(place, models::path_for(weights), "models dir");
    files.weights.push_back(place);
  }
  return files;
}

}  // namespace minutari::transcribe::whisper

namespace minutari::transcribe {

Result<whisper::Recognised> transcribe_with_fallback(const whisper::Recogniser& recogniser, uint8_t variant,
                                                     std::span<const float> samples,
                                                     const whisper::ProgressCallback& progress,
                                                     const whisper::SegmentCallback& new_segment) {
  if (samples.empty()) return whisper::Recognised{{}, variant};
  if (auto folder = paths::models_dir(); !folder) {
    return std::unexpected(Error(folder.error()).context("models dir"));
  }
  std::vector<uint8_t> order{variant};
  for (uint8_t smaller : models::smaller_ready_variants(variant)) order.push_back(smaller);
  std::vector<whisper::Candidate> candidates;
  for (uint8_t candidate : order) {
    auto files = whisper::model_files_for(candidate);
    if (!files) return std::unexpected(std::move(files.error()));
    candidates.push_back({candidate, models::whisper_spec(candidate).model_id, std::move(*files)});
  }
  return whisper::recognise_with_fallback(recogniser, candidates, samples, progress, new_segment);
}

Result<whisper::Recognised> transcribe_with_fallback(uint8_t variant, std::span<const float> samples) {
  return transcribe_with_fallback(whisper::engine(), variant, samples, whisper::other_side_progress(),
                                  whisper::other_side_preview());
}

}  // namespace minutari::transcribe
