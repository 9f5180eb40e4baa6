#pragma once

#include "app/platform/filemanager/FileManagerReveal.h"

#include <QString>

#include <functional>
#include <optional>

namespace minutari::app {

class TransferDialogs;
class UserDefaults;

// What the library window asks of the desktop, so tests can answer instead: the file panels and alerts,
// the file a meeting's audio or video export goes to, showing a written file, and the preferences.
struct BrowserServices {
  // The window's own desktop dialogs when none.
  TransferDialogs* dialogs = nullptr;
  // The chosen file, or none when cancelled; a desktop save dialog when empty.
  std::function<std::optional<QString>(const QString& proposedName, bool mp4)> chooseExportFile;
  // The desktop's file manager when empty.
  RevealFile reveal;
  // The application's own preferences when none.
  UserDefaults* defaults = nullptr;
};

}  // namespace minutari::app
