#pragma once

#include <QString>

#include <expected>

namespace minutari::app::pulse {

// Opens a record stream on the server's default input and closes it again once the server has made it
// ready: whether this program may record the microphone. The default input must be a real source, not
// the monitor of an output device. The error's text when no server answers, it names no such input or it
// refuses the stream ("... Access denied").
std::expected<void, QString> openDefaultInputBriefly();

}  // namespace minutari::app::pulse
