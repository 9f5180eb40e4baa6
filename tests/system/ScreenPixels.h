#pragma once

#include <QByteArray>
#include <QRect>

namespace minutari::system_test {

// What the display shows in `area` now: the X server's pixels, as a person looking at the screen sees them;
// empty when the display cannot be read.
QByteArray screenPixels(const QRect& area);

}  // namespace minutari::system_test
