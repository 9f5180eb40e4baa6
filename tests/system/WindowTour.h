#pragma once

#include "tests/system/ScreenUser.h"

#include <QString>

#include <functional>

namespace minutari::system_test {

// Goes through every window a person works in a running application: the popover, the library window with
// its first meeting open, and the settings window at each of its tabs. Each is handed to `visit` while it
// shows, with where it is ("popover", "library", "settings, General"). An empty text when every window
// opened, else which did not.
QString tourWindows(const ScreenUser& screen, const std::function<void(const AccessibleNode& window, const QString& where)>& visit);

}  // namespace minutari::system_test
