#pragma once

namespace minutari::app {

// Makes assistive technology find, under the application, the windows that show now: Qt lists every window
// the application ever showed, hidden ones too (a finished onboarding stays there), and leaves out its popups,
// the tray's popover among them. Once installed, the application holds its showing windows, and those of its
// showing popups that read as windows (WindowRole.h). Installed once, early; an application interface Qt made
// before is dropped so that the next question gets this one.
void listShownWindowsUnderTheApplication();

}  // namespace minutari::app
