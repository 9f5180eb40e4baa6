#pragma once

#include <string_view>

// Meetings whose transcription failed for want of its Whisper model (it could not be fetched, or it was found
// corrupt and deleted): each is queued again as soon as the model is on disk, whichever download brings it.
// The library keeps them waiting (pending_jobs), so that a meeting still waits after the process ended.
namespace minutari::transcribe {

// Whether a transcription here would want a model that is not all on disk: the meetings are transcribed
// here and the chosen variant lacks a file.
bool model_missing();

// The meeting waits for the chosen variant; a variant that arrived meanwhile queues it again at once.
void wait_for_model(std::string_view meeting_id);

}  // namespace minutari::transcribe
