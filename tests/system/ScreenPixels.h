#pragma once

#include <QImage>
#include <QRect>

using Display = struct _XDisplay;

namespace minutari::system_test {

// The test process's one connection to the display, never closed; null when the display cannot be reached.
Display* theDisplay();

// What the display shows in `area` now: the X server's pixels, as a person looking at the screen sees them;
// a null image when the display cannot be read.
QImage screenPixels(const QRect& area);

// The whole display, in screen coordinates; empty when the display cannot be reached.
QRect wholeScreen();

// Where the pointer is on the screen; (-1, -1) when the display cannot be reached.
QPoint pointerPosition();

}  // namespace minutari::system_test
