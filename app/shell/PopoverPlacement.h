#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace minutari::app {

// Where a popover of `size` opens for the tray item at `anchor` on a screen whose free area is `room`: on the
// item's side of the screen (below an item in the upper half, above one in the lower half), centred on it,
// and moved inside `room` wherever it would reach past an edge. Kept against the same item each time the
// popover changes size, it grows away from the tray and never off the screen.
QPoint popoverPosition(const QRect& anchor, const QSize& size, const QRect& room);

}  // namespace minutari::app
