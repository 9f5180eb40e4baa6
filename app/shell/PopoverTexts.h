#pragma once

#include "app/shell/PopoverState.h"

#include <QColor>
#include <QString>

#include <optional>

namespace minutari::app::PopoverTexts {

// Header.
QString phaseLabel(Phase phase);
// The recording's id prefix and its seconds, joined by " · ".
QString subtitle(const ControllerState& state);
QColor phaseColour(Phase phase);

// The main button: what it reads, whether it can be pressed, and what a press does in a given phase.
enum class MainAction { start, stop, none };
QString mainButtonLabel(Phase phase);
bool mainButtonEnabled(Phase phase);
MainAction mainAction(Phase phase);

bool showsCaptureSection(Phase phase);
bool showsSavedFiles(const ControllerState& state);
QString outputDeviceTitle(const AudioOutputDevice& device);
// "capturing" stands for a window without a title.
QString windowCaptureText(const QString& title);

// Banners.
struct Banner {
  QString icon;
  QColor tint;
  QString title;
  // The explanation or the error; none hides the line, an empty text shows it empty.
  std::optional<QString> text;
  bool showsProgress = false;
  float progress = 0.0F;
  // Under the bar: "43% of ~574 MB".
  QString progressLine;
};
std::optional<Banner> permissionBanner(NotificationPermission permission);

// Processing footer: the bar's value.
float processingProgress(const ControllerState& state);

// Storage: decimal units, zero written as a number.
QString formatBytes(int64_t bytes);

}  // namespace minutari::app::PopoverTexts
