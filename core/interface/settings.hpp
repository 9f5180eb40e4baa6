#pragma once

#include "core/interface/core_result.hpp"
#include "core/settings.hpp"

#include <cstdint>
#include <string>
#include <string_view>

// The settings as the application reads and writes them. API keys live only in memory.
namespace minutari::interface {

settings::Settings settings_get();

// Everything but the three switches, which keep their stored values. Codes out of range are clamped: the
// summary back end, Whisper and diarisation models to 0, the local model to 1; a back end of 1 means the
// cloud service and any other value the machine.
CoreResult settings_set(uint8_t summary_backend, std::string anthropic_model, std::string openai_model,
                        uint8_t whisper_model, uint8_t transcription_backend, std::string openai_transcribe_model,
                        uint8_t diarization_backend, uint8_t qwen_model, std::string local_server_url,
                        std::string local_server_model, uint8_t diarization_model, std::string summary_prompt,
                        std::string speaker_id_prompt, std::string category_prompt);

// Always succeeds; an empty key removes the provider's key.
CoreResult settings_set_api_key(std::string_view provider, std::string_view key);

bool settings_onboarding_complete();
CoreResult settings_set_onboarding_complete(bool done);
bool settings_record_window();
CoreResult settings_set_record_window(bool on);
bool settings_semantic_search_enabled();
int64_t settings_playback_cache_limit_bytes();
CoreResult settings_set_playback_cache_limit_bytes(int64_t bytes);

}  // namespace minutari::interface
