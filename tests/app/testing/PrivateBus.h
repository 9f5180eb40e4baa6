#pragma once

#include "tests/app/testing/OwnedProcess.h"

#include <QDBusConnection>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

namespace minutari::test {

// A session bus of the test's own. Services mocked on it cannot meet those of tests running beside it on
// the bus that scripts/test shares between test processes, and their call logs hold only this test's calls.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  QDBusConnection connection() const;
  // The bus's address, for a process started on it (DBUS_SESSION_BUS_ADDRESS).
  QString address() const;

  // Starts python3-dbusmock with `arguments` on this bus in `process` (which ends with the test) and waits
  // until `service` is on the bus; false when it does not come up.
  bool startMock(OwnedProcess& process, const QString& service, const QStringList& arguments) const;
  // The same for any Python program: Debian's python3 with `arguments`.
  bool startPython(OwnedProcess& process, const QString& service, const QStringList& arguments) const;

  // The arguments of every call of `method` the mock owning `service` at `path` received, oldest first,
  // with D-Bus containers opened up into Qt values.
  QList<QVariantList> mockCalls(const QString& service, const QString& path, const QString& method) const;
  // Calls a method of the mock's control interface.
  QDBusMessage callMock(const QString& service, const QString& path, const QString& method,
                        const QVariantList& arguments) const;

 private:
  QTemporaryDir dir_;
  QString name_;
  OwnedProcess daemon_;
};

}  // namespace minutari::test
