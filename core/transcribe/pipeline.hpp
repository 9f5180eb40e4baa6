#pragma once

#include "core/error.hpp"

#include <string_view>

// One transcription job: a finished meeting's two tracks turned into its transcript.
namespace minutari::transcribe {

struct Engines;

// Recognises both tracks of the meeting, labels every segment with its speaker and replaces the meeting's
// transcript, moving the stage, progress and preview that the application polls. The error's text is what
// the worker records as the job's last error.
Status run_transcribe(std::string_view meeting_id);
// The same job with other engines (scripts in tests).
Status run_transcribe(std::string_view meeting_id, const Engines& engines);

}  // namespace minutari::transcribe
