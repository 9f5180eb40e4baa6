#pragma once

#include "core/error.hpp"

#include <string_view>

namespace minutari::summarize {

// Gives a meeting's track files (and its echo-cancelled microphone track and window video, where they exist)
// names that carry `topic`, in the microphone track's folder, and stores the new paths. On any failure every
// file already moved is moved back, so the stored row always names the files as they are.
Status rename_recording_with_topic(std::string_view meeting_id, std::string_view topic);

}  // namespace minutari::summarize
