#pragma once

namespace minutari::app {

// Whether windows can be captured here: X11 asks no permission, so it is whether a display opens.
// (Native Wayland windows stay out of reach either way.)
bool screenCaptureAvailable();

}  // namespace minutari::app
