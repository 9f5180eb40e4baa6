#pragma once

#include "core/interface/core_result.hpp"

#include <string_view>

namespace minutari::interface {

// Reads the participants and speaker names from the frame samples the application took of the meeting's
// window video. Payload: the number of speakers renamed.
CoreResult library_video_attribute_speakers(std::string_view meeting_id, std::string_view frame_samples_json);

}  // namespace minutari::interface
