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
QStringList registeredItems(const QDBusConnection& bus) {
  QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                         QStringLiteral("org.freedesktop.DBus.Properties"), bus);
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

struct TrayItemAddress {
  QString service;
  QString path;
};

std::optional<TrayItemAddress> findItem(qint64 pid, int limitMs, const QDBusConnection& bus) {
  std::optional<TrayItemAddress> address;
  const bool found = waitUntil(
      [&] {
        for (const QString& item : registeredItems(bus)) {
          const auto slash = item.indexOf(QLatin1Char('/'));
          const QString name = slash < 0 ? item : item.left(slash);
          const QDBusReply<uint> owner = bus.interface()->servicePid(name);
          if (!owner.isValid() || owner.value() != static_cast<uint>(pid)) continue;
          address = TrayItemAddress{name, slash < 0 ? QStringLiteral("/StatusNotifierItem") : item.mid(slash)};
          return true;
        }
        return false;
      },
      limitMs);
  return found ? address : std::nullopt;
}

bool activate(qint64 pid, const std::optional<QPoint>& place, Pointer pointer, int limitMs,
              const QDBusConnection& bus = QDBusConnection::sessionBus()) {
  const auto item = findItem(pid, limitMs, bus);
  if (!item) return false;
  if (place && pointer == Pointer::movesToThePlace && !movePointerTo(*place, limitMs)) return false;
  const QPoint at = place.value_or(QPoint());
  QDBusInterface trayItem(item->service, item->path, QStringLiteral("org.kde.StatusNotifierItem"), bus);
  return trayItem.call(QStringLiteral("Activate"), at.x(), at.y()).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

bool clickTrayItem(qint64 pid, int limitMs, const QDBusConnection& bus) {
  return activate(pid, std::nullopt, Pointer::stays, limitMs, bus);
}

bool hasTrayItem(qint64 pid, int limitMs, const QDBusConnection& bus) { return findItem(pid, limitMs, bus).has_value(); }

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
