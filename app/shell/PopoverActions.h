#pragma once

#include <QUrl>

#include <functional>

namespace minutari::app {

class LibraryWindows;
class RecordingController;
class RecordingPopover;
class SettingsWindows;

// What the popover's buttons and pickers do.
struct PopoverActions {
  RecordingController* recording = nullptr;
  LibraryWindows* library = nullptr;
  SettingsWindows* settings = nullptr;
  std::function<void()> checkForUpdates;
  std::function<void()> quit;
  std::function<void()> openNotificationSettings;
  std::function<void()> requestNotifications;
  // Opens a folder in the file manager.
  std::function<bool(const QUrl&)> openUrl;

  void connect(RecordingPopover& popover) const;
};

// Opens the library's audio folder; nothing when the core cannot name it.
void revealRecordingsFolder(const std::function<bool(const QUrl&)>& openUrl);

}  // namespace minutari::app
