#pragma once

#include "core/interface/core_result.hpp"

#include <cstdint>
#include <string_view>

namespace minutari::interface {

// Queue a transcription or a summary of a meeting for the transcription worker.
CoreResult transcribe_meeting(std::string_view meeting_id);
CoreResult library_summarize(std::string_view meeting_id);

// Jobs waiting for the worker, not counting the one it runs.
uint64_t transcribe_queue_depth();

}  // namespace minutari::interface
