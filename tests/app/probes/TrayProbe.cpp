// Shows a tray item on the X11 platform and exits 0 once the session's tray watcher lists it: the check
// that the tests' display, bus and watcher together give Qt a tray.
#include "tests/app/testing/Wait.h"

#include <QApplication>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    std::fputs("no system tray\n", stderr);
    return 1;
  }
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  QSystemTrayIcon tray{QIcon(pixmap)};
  tray.setToolTip(QStringLiteral("Minutari"));
  tray.show();

  QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                         QStringLiteral("org.freedesktop.DBus.Properties"));
  const bool registered = minutari::test::waitFor([&] {
    const QDBusReply<QDBusVariant> items = watcher.call(QStringLiteral("Get"), QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                        QStringLiteral("RegisteredStatusNotifierItems"));
    return items.isValid() && !items.value().variant().toStringList().isEmpty();
  });
  if (registered) return 0;
  std::fputs("the tray item never registered\n", stderr);
  return 2;
}
