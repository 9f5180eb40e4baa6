#include "tests/system/TrayClick.h"

#include "tests/system/ScreenPixels.h"
#include "tests/system/UserSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QStringList>

#include <atspi/atspi.h>

#include <optional>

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

enum class Pointer { stays, movesToThePlace };

bool generatePointer(const QPoint& place, const char* kind) {
  GError* error = nullptr;
  const bool done = atspi_generate_mouse_event(place.x(), place.y(), kind, &error);
  if (error) g_error_free(error);
  return done;
}

bool movePointerTo(const QPoint& place, int limitMs) {
  return generatePointer(place, "abs") && waitUntil([&] { return pointerPosition() == place; }, limitMs);
}

bool activate(qint64 pid, const std::optional<QPoint>& place, Pointer pointer, int limitMs) {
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
  if (place && pointer == Pointer::movesToThePlace && !movePointerTo(*place, limitMs)) return false;
  const QPoint at = place.value_or(QPoint());
  QDBusInterface trayItem(service, path, QStringLiteral("org.kde.StatusNotifierItem"));
  return trayItem.call(QStringLiteral("Activate"), at.x(), at.y()).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool clickTrayItem(qint64 pid, int limitMs) { return activate(pid, std::nullopt, Pointer::stays, limitMs); }

bool clickTrayItemAt(qint64 pid, const QPoint& place, int limitMs) {
  return activate(pid, place, Pointer::movesToThePlace, limitMs);
}

bool activateTrayItemAt(qint64 pid, const QPoint& place, int limitMs) {
  return activate(pid, place, Pointer::stays, limitMs);
}

bool clickScreenAt(const QPoint& place, int limitMs) {
  return movePointerTo(place, limitMs) && generatePointer(place, "b1c");
}

}  // namespace minutari::system_test
