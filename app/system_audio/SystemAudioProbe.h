#pragma once

#include <QString>

#include <chrono>
#include <expected>

namespace minutari::app {

// Records what the machine plays for `length` through a system tap on the default output device and
// drops it: whether system audio can be captured here, tried the way a recording does it. Blocks for
// `length`; no recording of the core is involved. The tap's error text when it cannot open.
std::expected<void, QString> probeSystemAudioCapture(std::chrono::milliseconds length = std::chrono::milliseconds(100));

}  // namespace minutari::app
