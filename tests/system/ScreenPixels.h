#pragma once

#include <QImage>
#include <QRect>

namespace minutari::system_test {

// What the display shows in `area` now: the X server's pixels, as a person looking at the screen sees them;
// a null image when the display cannot be read.
QImage screenPixels(const QRect& area);

}  // namespace minutari::system_test
