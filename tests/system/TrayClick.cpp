#include "tests/system/TrayClick.h"

#include "tests/system/UserSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStringList>

namespace minutari::system_test {
namespace {

// The items the watcher holds, each a bus name, or "<bus name>/<object path>".
QStringList registeredItems() {
  QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                         QStringLiteral("org.freedesktop.DBus.Properties"));
  const QDBusReply<QDBusVariant> items = watcher.call(QStringLiteral("Get"), QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                      QStringLiteral("RegisteredStatusNotifierItems"));
  return items.isValid() ? items.value().variant().toStringList() : QStringList();
}

}  // namespace

bool clickTrayItem(qint64 pid, int limitMs) {
  QString service;
  QString path;
  const bool found = waitUntil(
      [&] {
        for (const QString& item : registeredItems()) {
          const auto slash = item.indexOf(QLatin1Char('/'));
          const QString name = slash < 0 ? item : item.left(slash);
          const QDBusReply<uint> owner = QDBusConnection::sessionBus().interface()->servicePid(name);
          if (!owner.isValid() || owner.value() != static_cast<uint>(pid)) continue;
          service = name;
          path = slash < 0 ? QStringLiteral("/StatusNotifierItem") : item.mid(slash);
          return true;
        }
        return false;
      },
      limitMs);
  if (!found) return false;
  QDBusInterface trayItem(service, path, QStringLiteral("org.kde.StatusNotifierItem"));
  return trayItem.call(QStringLiteral("Activate"), 0, 0).type() == QDBusMessage::ReplyMessage;
}

}  // namespace minutari::system_test
