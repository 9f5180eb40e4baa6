#include "tests/app/testing/NotificationBus.h"

#include <QDBusMessage>

namespace minutari::test {

namespace {

const QString notificationService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

NotificationBus::~NotificationBus() { stopServer(); }

QDBusConnection NotificationBus::connection() const { return bus_.connection(); }

bool NotificationBus::startServer(const QString& capabilities) {
  return bus_.startMock(server_, notificationService,
                        {QStringLiteral("-t"), QStringLiteral("notification_daemon"), QStringLiteral("-p"),
                         QStringLiteral(R"({"capabilities": "%1"})").arg(capabilities)});
}

void NotificationBus::stopServer() {
  if (server_.state() == QProcess::NotRunning) return;
  server_.terminate();
  server_.waitForFinished();
}

QList<QVariantList> NotificationBus::calls(const QString& method) const {
  return bus_.mockCalls(notificationService, notificationPath, method);
}

std::optional<uint> NotificationBus::idOf(const QString& summary) const {
  // The daemon answers a new notification with the next id, counting from 1, and a replacement with the id
  // it replaces.
  std::optional<uint> found;
  uint lastID = 0;
  for (const QVariantList& notification : calls(QStringLiteral("Notify"))) {
    const uint replaces = notification.value(1).toUInt();
    const uint id = replaces != 0 ? replaces : ++lastID;
    if (notification.value(3).toString() == summary) found = id;
  }
  return found;
}

void NotificationBus::invokeAction(uint id, const QString& actionKey) const {
  emitSignal(QStringLiteral("ActionInvoked"), QStringLiteral("us"), {id, actionKey});
}

void NotificationBus::closeNotification(uint id, uint reason) const {
  emitSignal(QStringLiteral("NotificationClosed"), QStringLiteral("uu"), {id, reason});
}

void NotificationBus::emitSignal(const QString& name, const QString& signature, const QVariantList& arguments) const {
  bus_.callMock(notificationService, notificationPath, QStringLiteral("EmitSignal"),
                {QStringLiteral("org.freedesktop.Notifications"), name, signature, arguments});
}

}  // namespace minutari::test
