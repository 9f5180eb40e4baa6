#pragma once

#include <QFont>

namespace minutari::app {

// A font for times and counters whose digits all take one width, so that a column of times lines up and a
// running clock does not jitter. `base` itself when its digits already do (most interface fonts), else the
// system's fixed-width font at `base`'s size: Qt 6.4 cannot switch on a font's "tnum" feature.
QFont tabularDigitsFont(const QFont& base);

}  // namespace minutari::app
