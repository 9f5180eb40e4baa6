#include "core/interface/transcription.hpp"

#include "core/transcribe/worker.hpp"

namespace minutari::interface {

CoreResult transcribe_meeting(std::string_view meeting_id) {
  return core_result(transcribe::transcribe_meeting(meeting_id));
}

CoreResult library_summarize(std::string_view meeting_id) {
  return core_result(transcribe::summarize_meeting(meeting_id));
}

uint64_t transcribe_queue_depth() { return static_cast<uint64_t>(transcribe::QUEUE().depth()); }

}  // namespace minutari::interface
