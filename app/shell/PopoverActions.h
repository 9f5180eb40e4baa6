#pragma once

#include "app/platform/filemanager/FileManagerReveal.h"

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
  // Opens a folder in the file manager, then answers whether anything showed it.
  OpenFolder openFolder;

  void connect(RecordingPopover& popover) const;
};

}  // namespace minutari::app
