#pragma once

#include "app/shell/ControllerState.h"

#include <QColor>
#include <QString>

#include <optional>

namespace minutari::app {

// How the tray item looks: a symbol of the app's table, a short title (empty, or beginning with a space)
// and whether the symbol may keep its own colour instead of the panel's.
struct TrayAppearance {
  QString symbolName;
  QString title;
  bool colourful = false;
  bool operator==(const TrayAppearance&) const = default;
};

TrayAppearance phaseAppearance(const ControllerState& state);

// The colour a colourful symbol keeps; none for symbols drawn in the panel's colour.
std::optional<QColor> paletteColour(const QString& symbolName);

// One block glyph, ▁ to █, for a linear level on a 60 dB scale.
QString barGlyph(float level);
// "m:ss" without folding minutes into hours; "0:00" for negative or non-finite seconds.
QString formatClock(double secs);
// "0s" below a second, "3.3s" below ten, whole seconds above.
QString elapsedShort(double secs);

}  // namespace minutari::app
