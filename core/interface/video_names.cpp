#include "core/interface/video_names.hpp"

#include "core/summarize/video_names.hpp"

namespace minutari::interface {

CoreResult library_video_attribute_speakers(std::string_view meeting_id, std::string_view frame_samples_json) {
  auto applied = summarize::video_names::attribute_speakers_from_video(meeting_id, frame_samples_json);
  if (!applied) return {.message = applied.error().text(), .ok = false};
  return {.message = std::to_string(*applied), .ok = true};
}

}  // namespace minutari::interface
