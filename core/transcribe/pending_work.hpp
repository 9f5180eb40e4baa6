#pragma once

#include "core/error.hpp"
#include "core/transcribe/queue.hpp"

#include <string>
#include <string_view>
#include <vector>

// The worker's jobs as the library keeps them, so that work queued or running when the process ended is
// taken up again at the next start. Without a database nothing is kept; a failure to keep a job is logged and
// never refuses it.
namespace minutari::transcribe {

// A job was queued; a transcription no longer waits for its model.
void remember_job(std::string_view meeting_id, bool summary_only);
// A job ended with `outcome`: it is forgotten; a transcription's failure is stored with its meeting, with
// its wait for the model when `waits_for_model`, and a finished one leaves its follow-up (names from the
// video, the summary request) to do.
void job_ended(const Job& job, const Status& outcome, bool waits_for_model);
// The application has made the follow-up of the meeting's transcription.
void follow_up_done(std::string_view meeting_id);

// Queues again, in the order they were first queued, the jobs an earlier run left queued or running, and
// lets the meetings it left waiting for their model wait on; a transcription that cannot be queued any more
// gets the refusal as its failure. The meetings whose follow-up is still to be made, in order.
std::vector<std::string> resume_interrupted_work();

}  // namespace minutari::transcribe
