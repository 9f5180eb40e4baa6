#pragma once

#include <string>
#include <string_view>

namespace minutari::interface {

// The track the player should use for the microphone: the echo-cancelled one when it exists (links
// followed), else the given track. Never fails; ill-formed UTF-8 comes back as U+FFFD.
std::string playback_mic_path(std::string_view mic_track);

}  // namespace minutari::interface
