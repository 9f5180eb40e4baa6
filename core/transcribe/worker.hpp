#pragma once

#include "core/error.hpp"
#include "core/transcribe/queue.hpp"

#include <string_view>

// The one background thread that runs every transcription and summary job, and the calls that queue them
// after checking that they can run. A refused call changes neither the queue nor the state.
namespace minutari::transcribe {

Status transcribe_meeting(std::string_view meeting_id);
Status summarize_meeting(std::string_view meeting_id);

// Whether the meeting waits as either kind of job or is being processed.
bool meeting_in_pipeline(std::string_view meeting_id);

// Sets up the logger, then starts the detached worker thread unless it runs already. A thread that cannot be
// started fails the call, and the next call tries again.
Status ensure_worker_started();

// Replaces what the worker runs for the jobs it takes up from now on.
void set_jobs(Jobs jobs);

}  // namespace minutari::transcribe
