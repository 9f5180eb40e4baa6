#pragma once

#include "app/shell/PopoverState.h"

#include <QColor>
#include <QString>

#include <optional>

namespace minutari::app::PopoverTexts {

// Header.
QString phaseLabel(Phase phase);
// How long the recording has run ("1:05"); empty while none is under way.
QString subtitle(const ControllerState& state);
QColor phaseColour(Phase phase);
// The phase as the header shows it: a recording saved whose transcription failed is not "Done".
QString headline(const ControllerState& state);
QColor headlineColour(const ControllerState& state);

// The main button: what it reads, whether it can be pressed, and what a press does in a given phase.
enum class MainAction { start, stop, none };
QString mainButtonLabel(Phase phase);
bool mainButtonEnabled(Phase phase);
MainAction mainAction(Phase phase);

bool showsCaptureSection(Phase phase);
bool showsSavedFiles(const ControllerState& state);
QString outputDeviceTitle(const AudioOutputDevice& device);
// Explains the "⚠︎" of the chosen capture device; none when it is a real one.
std::optional<QString> virtualDeviceNote(const ControllerState& state);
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
