#include "core/interface/settings.hpp"

#include "core/api_keys.hpp"
#include "core/audio/cache_bound.hpp"
#include "core/paths.hpp"

#include <algorithm>
#include <cstdint>

namespace minutari::interface {

namespace {

// `code` as a choice when it names one, else `fallback`.
template <class Choice>
Choice clamped(uint8_t code, Choice last, Choice fallback) {
  return code <= static_cast<uint8_t>(last) ? static_cast<Choice>(code) : fallback;
}

}  // namespace

settings::Settings settings_get() { return settings::current(); }

CoreResult settings_set(uint8_t summary_backend, std::string anthropic_model, std::string openai_model,
                        uint8_t whisper_model, uint8_t transcription_backend, std::string openai_transcribe_model,
                        uint8_t diarization_backend, uint8_t qwen_model, std::string local_server_url,
                        std::string local_server_model, uint8_t diarization_model, std::string summary_prompt,
                        std::string speaker_id_prompt, std::string category_prompt) {
  using namespace settings;
  // One read-modify-write, so a switch changed by another thread meanwhile is never written back stale.
  return core_result(update([&](Settings& stored) {
    stored.summary_backend = clamped(summary_backend, SummaryBackend::local_server, SummaryBackend::disabled);
    stored.anthropic_model = std::move(anthropic_model);
    stored.openai_model = std::move(openai_model);
    stored.whisper_model = clamped(whisper_model, WhisperModel::large_f16, WhisperModel::turbo_q5);
    stored.transcription_backend =
        transcription_backend == 1 ? TranscriptionBackend::openai : TranscriptionBackend::local;
    stored.openai_transcribe_model = std::move(openai_transcribe_model);
    stored.diarization_backend = diarization_backend == 1 ? DiarizationBackend::openai : DiarizationBackend::local;
    stored.qwen_model = clamped(qwen_model, QwenModel::gemma3_27b, QwenModel::medium3_b);
    stored.local_server_url = std::move(local_server_url);
    stored.local_server_model = std::move(local_server_model);
    stored.diarization_model = clamped(diarization_model, DiarizationModel::eres2netv2_common, DiarizationModel::resnet293);
    stored.summary_prompt = std::move(summary_prompt);
    stored.speaker_id_prompt = std::move(speaker_id_prompt);
    stored.category_prompt = std::move(category_prompt);
  }));
}

CoreResult settings_set_api_key(std::string_view provider, std::string_view key) {
  settings::set_api_key(provider, key);
  return {.message = {}, .ok = true};
}

bool settings_onboarding_complete() { return settings::onboarding_complete(); }

CoreResult settings_set_onboarding_complete(bool done) { return core_result(settings::set_onboarding_complete(done)); }

bool settings_record_window() { return settings::record_window(); }

CoreResult settings_set_record_window(bool on) { return core_result(settings::set_record_window(on)); }

bool settings_semantic_search_enabled() { return settings::semantic_search_enabled(); }

int64_t settings_playback_cache_limit_bytes() {
  return static_cast<int64_t>(std::min<uint64_t>(settings::playback_cache_limit_bytes(), INT64_MAX));
}

CoreResult settings_set_playback_cache_limit_bytes(int64_t bytes) {
  if (bytes < 0) return core_result(fail("playback copies limit: expected at least 0 bytes"));
  if (auto saved = settings::set_playback_cache_limit_bytes(static_cast<uint64_t>(bytes)); !saved) {
    return core_result(std::move(saved));
  }
  // A lower bound frees the room at once rather than at the next copy made.
  if (auto folder = paths::audio_cache_dir()) audio::keep_within(*folder, static_cast<uint64_t>(bytes), {});
  return core_result(Status{});
}

}  // namespace minutari::interface
