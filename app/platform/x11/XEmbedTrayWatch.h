#pragma once

#include "app/platform/x11/XcbConnection.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace minutari::app {

// An XEmbed tray, as the panels of many X11 desktops hold, owns the selection "_NET_SYSTEM_TRAY_S<screen>"
// while it runs. This watches that selection on an X connection of its own and says when a tray takes it, so
// that a tray starting after the application is heard of. Without an X display it sees no tray and stays
// silent.
class XEmbedTrayWatch : public QObject {
  Q_OBJECT

 public:
  explicit XEmbedTrayWatch(QObject* parent = nullptr);
  ~XEmbedTrayWatch() override;

  bool trayRuns() const;

 Q_SIGNALS:
  void trayStarted();

 private:
  void readEvents();

  std::unique_ptr<XcbConnection> connection_;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  // The code of XFixes' event for a new owner of a selection on this connection.
  uint8_t ownerChanged_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace minutari::app
