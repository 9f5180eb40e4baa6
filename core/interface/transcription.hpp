#pragma once

#include "core/interface/core_result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Queues again what an earlier run left queued or running; the meetings whose follow-up is still to be made.
std::vector<std::string> transcribe_resume_interrupted();
void transcribe_follow_up_done(std::string_view meeting_id);
// Empty when the meeting's last transcription did not fail.
std::string library_transcribe_error(std::string_view meeting_id);
// Empty unless the step (db::follow_up_operation) failed and has not succeeded since.
std::string library_follow_up_failure(std::string_view meeting_id, std::string_view operation);
// Empty unless the meeting's recording was recovered or part of it was not saved the normal way.
std::string library_recovery_note(std::string_view meeting_id);

}  // namespace minutari::interface
