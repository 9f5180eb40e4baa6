#include "app/support/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace minutari::app {

QRect fittedFrame(QRect frame, const QRect& available) {
  if (!available.isValid()) return frame;
  frame.setSize(frame.size().boundedTo(available.size()));
  frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() - frame.width() + 1));
  frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() - frame.height() + 1));
  return frame;
}

QRect centredFrame(QSize size, const QRect& available) {
  QRect frame(QPoint(), size);
  if (!available.isValid()) return frame;
  frame.moveCenter(available.center());
  return fittedFrame(frame, available);
}

QRect availableGeometryAround(const QRect& frame) {
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace minutari::app
