#pragma once

#include "tests/app/testing/OwnedProcess.h"

#include <QRect>
#include <QString>

#include <optional>

namespace minutari::system_test {

// A system tray of the XEmbed kind, as the panels of many X11 desktops hold one: trayer, on the test display,
// against one edge and at one end of it. It takes the tray's selection, so an application that finds no
// StatusNotifier watcher on its bus docks its item here. The tray ends with the object.
class XEmbedTray {
 public:
  // `edge` is "top" or "bottom", `align` "left" or "right".
  XEmbedTray(const QString& edge, const QString& align);

  // Whether the tray owns the display's tray selection within `limitMs`.
  bool ready(int limitMs) const;
  // The tray's panel on the screen, once it shows.
  std::optional<QRect> panel() const;
  // Where the window that the application with process id `pid` docked here shows on the screen, once it is
  // docked and shows; none before.
  std::optional<QRect> itemOf(qint64 pid) const;

 private:
  minutari::test::OwnedProcess process_;
};

}  // namespace minutari::system_test
