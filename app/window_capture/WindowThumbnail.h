#pragma once

#include "app/window_capture/WindowCandidate.h"

#include <QImage>

#include <optional>

namespace minutari::app::WindowThumbnail {

// A still picture of the window, 480 pixels wide; none when it cannot be taken. Blocks: run it off the
// GUI thread.
std::optional<QImage> capture(const WindowCandidate& candidate);

}  // namespace minutari::app::WindowThumbnail
