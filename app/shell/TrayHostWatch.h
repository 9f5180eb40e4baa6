#pragma once

#include "app/platform/x11/XEmbedTrayWatch.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

namespace minutari::app {

// Whether the desktop has a tray to show the application's item, and word when one starts: a StatusNotifier
// host (the watcher on the session bus says one has registered) or an XEmbed tray. At login the application
// may start before the panel. Qt asks for a StatusNotifier host once per process and keeps a "no" for good,
// so the tray item asks Qt only once this has seen a tray.
class TrayHostWatch : public QObject {
  Q_OBJECT

 public:
  explicit TrayHostWatch(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

  bool trayExists() const;

 Q_SIGNALS:
  void trayStarted();

 private Q_SLOTS:
  void hostRegistered();

 private:
  bool statusNotifierHostRegistered() const;

  QDBusConnection bus_;
  QDBusServiceWatcher watcher_;
  XEmbedTrayWatch xembed_;
};

}  // namespace minutari::app
