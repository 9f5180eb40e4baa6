#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <expected>
#include <optional>

namespace minutari::app {

// A normal top-level window of the X display.
struct X11Window {
  quint32 id = 0;
  std::optional<QString> title;
  QSize pixels;
  bool onScreen = false;  // viewable and not hidden (minimised)
  std::optional<qint64> pid;
};

// The display's normal top-level windows, front to back; an error text when there is no display.
// Native Wayland windows are out of reach: only X11 (and XWayland) clients are listed.
std::expected<QList<X11Window>, QString> listX11Windows();

// The window's first icon (_NET_WM_ICON); a null image when it has none or there is no display.
QImage x11WindowIcon(quint32 window);

}  // namespace minutari::app
