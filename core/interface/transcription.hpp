#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the application polls of the transcription worker; every call reads the current value afresh.
namespace minutari::interface {

uint8_t transcribe_stage();
float transcribe_progress();
int64_t transcribe_position_ms();
int64_t transcribe_track_total_ms();
std::optional<std::string> transcribe_current_meeting();
std::string transcribe_current_text();
std::string transcribe_last_error();

}  // namespace minutari::interface
