#include "app/shell/PopoverPlacement.h"

#include <algorithm>

namespace minutari::app {

namespace {

int clampedInto(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length + 1)); }

}  // namespace

QPoint popoverPosition(const QRect& anchor, const QSize& size, const QRect& room) {
  const bool trayBelow = anchor.center().y() > room.center().y();
  QPoint topLeft(anchor.center().x() - size.width() / 2,
                 trayBelow ? anchor.top() - size.height() - 1 : anchor.bottom() + 1);
  if (room.isValid()) {
    topLeft.setX(clampedInto(topLeft.x(), size.width(), room.left(), room.right()));
    topLeft.setY(clampedInto(topLeft.y(), size.height(), room.top(), room.bottom()));
  }
  return topLeft;
}

}  // namespace minutari::app
