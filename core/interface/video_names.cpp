#include "core/interface/video_names.hpp"

#include "core/db/meeting_work.hpp"
#include "core/summarize/follow_up_failures.hpp"
#include "core/summarize/video_names.hpp"

namespace minutari::interface {

CoreResult library_video_attribute_speakers(std::string_view meeting_id, std::string_view frame_samples_json) {
  auto renamed = summarize::video_names::attribute_speakers_from_video(meeting_id, frame_samples_json);
  summarize::keep_follow_up_outcome(meeting_id, db::follow_up_operation::video_names, renamed);
  return core_result(std::move(renamed), [](unsigned count) { return decimal(count); });
}

}  // namespace minutari::interface
