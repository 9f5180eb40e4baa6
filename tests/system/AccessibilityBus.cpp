#include "tests/system/AccessibilityBus.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace minutari::system_test {
namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");

// The accessibility bus's address, asked of the launcher on the test services' session bus.
QString launchedAddress() {
  QDBusInterface launcher(service, path, service, QDBusConnection::sessionBus());
  const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
  return address.isValid() ? address.value() : QString();
}

}  // namespace

AccessibilityBusAnnouncer::AccessibilityBusAnnouncer(const test::PrivateBus& bus) {
  const QString address = launchedAddress();
  if (address.isEmpty() || !bus.startMock(mock_, service, {service, path, service})) return;
  // The mock's methods are Python; an address holds no quotes.
  const QString answer = QStringLiteral("ret = '%1'").arg(address);
  running_ = bus.callMock(service, path, QStringLiteral("AddMethod"),
                          {QString(), QStringLiteral("GetAddress"), QString(), QStringLiteral("s"), answer})
                 .type() != QDBusMessage::ErrorMessage;
}

}  // namespace minutari::system_test
