#pragma once

#include "core/interface/core_result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The transcription worker as the application sees it: the calls that queue its jobs, and what it polls,
// each call reading the current value afresh.
namespace minutari::interface {

// Queue a transcription or a summary of a meeting for the transcription worker.
CoreResult transcribe_meeting(std::string_view meeting_id);
CoreResult library_summarize(std::string_view meeting_id);

uint8_t transcribe_stage();
float transcribe_progress();
int64_t transcribe_position_ms();
int64_t transcribe_track_total_ms();
// Jobs waiting for the worker, not counting the one it runs.
uint64_t transcribe_queue_depth();
std::optional<std::string> transcribe_current_meeting();
std::string transcribe_current_text();
std::string transcribe_last_error();

}  // namespace minutari::interface
