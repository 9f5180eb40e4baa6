#include "core/transcribe/fallback.hpp"

#include "core/log.hpp"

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

}  // namespace minutari::transcribe::whisper
