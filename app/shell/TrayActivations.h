#pragma once

#include <QPoint>

#include <optional>

namespace minutari::app {

// Where a StatusNotifier host last said the tray item was clicked: the position it hands to the item's
// Activate. Qt's tray icon answers that call and drops the position, so the calls are read as they arrive,
// ahead of Qt's handling of them, once `watchTrayActivations` has run (once is enough). None before the
// first click, none from a host that gives no position (0, 0), and none where Qt offers no way to read them.
void watchTrayActivations();
std::optional<QPoint> lastTrayActivation();

}  // namespace minutari::app
