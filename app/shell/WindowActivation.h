#pragma once

class QWidget;

namespace minutari::app {

// Brings a window up in front, active. A Linux desktop has no activation policy to switch (a tray
// application shows in the task list exactly while it has a window open): showing, raising and asking
// the window manager for the focus is the whole of it.
void showInFront(QWidget& window);

}  // namespace minutari::app
