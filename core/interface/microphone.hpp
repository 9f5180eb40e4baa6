#pragma once

#include "core/interface/core_result.hpp"

#include <optional>
#include <string>

// The microphone on its own, outside any recording: the settings' input list and level meter, and a
// stand-alone capture into "mic-<unix seconds>.wav" in the audio folder. Paths come back as UTF-8 with
// U+FFFD for bytes the file system holds that are not.
namespace minutari::interface {

// The input names joined by "\n".
std::string mic_input_devices();
// Empty for the system's default input.
std::string mic_selected_input_device();
// Payload: the WAV being written.
CoreResult mic_start();
// Payload: the finished WAV; empty when nothing was capturing.
CoreResult mic_stop();
std::optional<std::string> mic_path();
bool mic_is_recording();
float mic_level();

}  // namespace minutari::interface
