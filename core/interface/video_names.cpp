#include "core/interface/video_names.hpp"

#include "core/summarize/video_names.hpp"

namespace minutari::interface {

CoreResult library_video_attribute_speakers(std::string_view meeting_id, std::string_view frame_samples_json) {
  return core_result(summarize::video_names::attribute_speakers_from_video(meeting_id, frame_samples_json),
                     [](unsigned renamed) { return decimal(renamed); });
}

}  // namespace minutari::interface
