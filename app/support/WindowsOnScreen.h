#pragma once

namespace minutari::app {

// Keeps each window of the application, its frame included, within the free area of its screen when it shows:
// no larger than that area, and wholly inside it. The window manager frames a window only once it shows, so
// the window is fitted again as its frame comes (it moves or is resized then), until it is first activated.
// After that the user places it. Popups, tool tips and windows the window manager never sees (the tray item's)
// place themselves. Installed once, at start-up.
void keepShownWindowsOnScreen();

}  // namespace minutari::app
