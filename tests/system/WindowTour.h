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

// Goes through the pages of the onboarding window of a first start, from the first on with "Get started" and
// "Continue", and hands each to `visit` while it shows ("onboarding page 1", …), up to the page without a
// way on. An empty text when every way on was taken, else which was not.
QString tourOnboarding(const AccessibleNode& onboarding,
                       const std::function<void(const AccessibleNode& window, const QString& where)>& visit);

}  // namespace minutari::system_test
