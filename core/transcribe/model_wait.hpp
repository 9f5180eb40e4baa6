#pragma once

#include <string_view>

// Meetings whose transcription failed for want of its Whisper model (it could not be fetched, or it was found
// corrupt and deleted): each is queued again as soon as the model is on disk, whichever download brings it.
namespace minutari::transcribe {

// After a failed transcription job: when the meeting was to be transcribed here and the chosen variant's files
// are not all on disk, it waits for them. A variant that arrived meanwhile queues it again at once.
void wait_for_model_if_missing(std::string_view meeting_id);

}  // namespace minutari::transcribe
