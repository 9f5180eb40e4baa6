#include "core/models/prefetch.hpp"

#include "core/log.hpp"
#include "core/models/download.hpp"
#include "core/models/whisper_variants.hpp"
#include "core/paths.hpp"
#include "core/settings.hpp"

#include <algorithm>
#include <bit>
#include <functional>

namespace minutari::models {
namespace {

void set_progress(float fraction) {
  DOWNLOAD_PROGRESS_BITS().store(std::bit_cast<uint32_t>(std::clamp(fraction, 0.0F, 1.0F)));
}

// Whether every file of the run is there, whatever its size: a completed prefetch trusts what it fetched.
bool all_present(const WhisperModelSpec& whisper, const ModelFile& speaker) {
  auto files = files_of(whisper);
  files.push_back(segmentation_model.file);
  files.push_back(speaker);
  return std::ranges::all_of(files, [](const ModelFile& file) {
    const auto place = path_for(file);
    return place && paths::exists_following_links(*place);
  });
}

// Moves the state to "checking" unless a run is going on or a completed one still has its files; the
// answer is what to return at once, or nothing when a run should start.
std::optional<Result<WhisperPaths>> begin_run(uint8_t whisper_variant, const ModelFile& speaker) {
  auto& state = DOWNLOAD_STATE();
  const std::lock_guard guard(state.mutex);
  switch (state.code) {
    case prefetch_checking:
    case prefetch_downloading:
    case prefetch_verifying:
      return Result<WhisperPaths>(fail("model download already in progress"));
    case prefetch_done:
      if (all_present(whisper_spec(whisper_variant), speaker)) return model_path_for(whisper_variant);
      state.code = prefetch_checking;
      return std::nullopt;
    default:
      state.code = prefetch_checking;
      state.last_error.reset();
      return std::nullopt;
  }
}

void set_code(uint8_t code, std::optional<std::string> last_error = std::nullopt) {
  auto& state = DOWNLOAD_STATE();
  const std::lock_guard guard(state.mutex);
  state.code = code;
  if (last_error) state.last_error = std::move(last_error);
}

struct Step {
  std::string_view model_id;
  float share;
  std::function<Status(const Progress&)> fetch;
};

}  // namespace

PrefetchState& DOWNLOAD_STATE() {
  static auto* state = new PrefetchState;
  return *state;
}

std::atomic<uint32_t>& DOWNLOAD_PROGRESS_BITS() {
  static auto* bits = new std::atomic<uint32_t>(std::bit_cast<uint32_t>(0.0F));
  return *bits;
}

std::string download_last_error() {
  auto& state = DOWNLOAD_STATE();
  const std::lock_guard guard(state.mutex);
  return state.last_error.value_or("");
}

Result<WhisperPaths> prefetch(uint8_t whisper_variant, uint8_t embedding_row) {
  const auto& speaker = embedding_spec(embedding_row);
  if (auto answer = begin_run(whisper_variant, speaker.file)) return std::move(*answer);
  set_progress(0.0F);
  set_code(prefetch_downloading);

  const Step steps[] = {
      {whisper_spec(whisper_variant).model_id, 0.93F,
       [&](const Progress& progress) { return ensure_variant(whisper_variant, progress); }},
      {segmentation_model.model_id, 0.02F,
       [](const Progress& progress) { return fetch_file(segmentation_model.file, progress); }},
      {speaker.model_id, 0.05F, [&](const Progress& progress) { return fetch_file(speaker.file, progress); }},
  };
  float base = 0.0F;
  for (const auto& step : steps) {
    auto fetched = step.fetch([&](float fraction) { set_progress(base + step.share * fraction); });
    if (!fetched) {
      std::string message = fetched.error().text();
      MINUTARI_LOG_ERROR("model prefetch ({}): {}", step.model_id, message);
      set_code(prefetch_failed, std::move(message));
      return std::unexpected(std::move(fetched.error()));
    }
    base += step.share;
    set_progress(base);
  }
  set_code(prefetch_done);
  set_progress(1.0F);
  return model_path_for(whisper_variant);
}

Result<WhisperPaths> prefetch_default() {
  const auto chosen = settings::current();
  return prefetch(static_cast<uint8_t>(chosen.whisper_model), static_cast<uint8_t>(chosen.diarization_model));
}

}  // namespace minutari::models
