#pragma once

#include <QString>

namespace minutari::app {

// "<what>: <FFmpeg's reason for code>".
QString ffmpegFailure(const QString& what, int code);

}  // namespace minutari::app
