#pragma once

#include "tests/app/testing/OwnedProcess.h"
#include "tests/app/testing/PrivateBus.h"

#include <QDBusConnection>
#include <QVariantList>

#include <optional>

namespace minutari::test {

// A session bus of the test's own, with or without python3-dbusmock's notification daemon on it. Its
// notification ids count from 1, which the daemon that scripts/test shares between test processes cannot
// offer.
class NotificationBus {
 public:
  NotificationBus() = default;
  ~NotificationBus();
  NotificationBus(const NotificationBus&) = delete;
  NotificationBus& operator=(const NotificationBus&) = delete;

  QDBusConnection connection() const;
  QString address() const { return bus_.address(); }
  // The bus itself, for other desktop services mocked beside the notification daemon.
  const PrivateBus& bus() const { return bus_; }

  // Starts the notification daemon with these capabilities ("body actions sound"); false when it does
  // not come up.
  bool startServer(const QString& capabilities);
  void stopServer();

  // The arguments of every call of `method` the daemon received, oldest first.
  QList<QVariantList> calls(const QString& method) const;
  // The daemon's id of the last notification posted with `summary`, if any.
  std::optional<uint> idOf(const QString& summary) const;
  // The daemon says the user chose `actionKey` on notification `id`.
  void invokeAction(uint id, const QString& actionKey) const;
  // The daemon says notification `id` was closed for `reason` (2: the user dismissed it).
  void closeNotification(uint id, uint reason) const;

 private:
  void emitSignal(const QString& name, const QString& signature, const QVariantList& arguments) const;

  PrivateBus bus_;
  OwnedProcess server_;
};

}  // namespace minutari::test
