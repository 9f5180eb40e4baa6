#include "tests/app/support/NotificationBus.h"

#include "tests/app/support/PulseSinks.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QUuid>

#include <sys/prctl.h>

#include <csignal>

namespace minutari::test {

namespace {

const QString notificationService = QStringLiteral("org.freedesktop.Notifications");
const QString notificationPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage mockCall(const QString& method, const QVariantList& arguments) {
  QDBusMessage message =
      QDBusMessage::createMethodCall(notificationService, notificationPath, QStringLiteral("org.freedesktop.DBus.Mock"), method);
  message.setArguments(arguments);
  return message;
}

// A variant's value with D-Bus containers opened up: lists of texts and dictionaries as Qt values.
QVariant plain(const QVariant& value) {
  if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    return plain(value.value<QDBusVariant>().variant());
  }
  if (value.userType() != qMetaTypeId<QDBusArgument>()) return value;
  const auto argument = value.value<QDBusArgument>();
  if (argument.currentType() == QDBusArgument::MapType) {
    QVariantMap map;
    argument >> map;
    for (auto it = map.begin(); it != map.end(); ++it) *it = plain(*it);
    return map;
  }
  QStringList texts;
  argument >> texts;
  return texts;
}

// A test that crashes must not leave its bus behind.
void endWithThisProcess(QProcess& process) {
  process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

}  // namespace

NotificationBus::NotificationBus() : name_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  QFile config(dir_.filePath(QStringLiteral("bus.conf")));
  if (config.open(QIODevice::WriteOnly)) {
    config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                     .arg(dir_.filePath(QStringLiteral("bus")))
                     .toUtf8());
  }
  config.close();
  endWithThisProcess(bus_);
  bus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config.fileName()});
  waitFor([&] { return QFile::exists(dir_.filePath(QStringLiteral("bus"))); });
  QDBusConnection::connectToBus(QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("bus")), name_);
}

NotificationBus::~NotificationBus() {
  stopServer();
  QDBusConnection::disconnectFromBus(name_);
  bus_.terminate();
  bus_.waitForFinished();
}

QDBusConnection NotificationBus::connection() const { return QDBusConnection(name_); }

bool NotificationBus::startServer(const QString& capabilities) {
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("bus")));
  // With a display and no bus of its own, libdbus would start a stray one.
  environment.remove(QStringLiteral("DISPLAY"));
  server_.setProcessEnvironment(environment);
  endWithThisProcess(server_);
  server_.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("-t"), QStringLiteral("notification_daemon"),
                 QStringLiteral("-p"), QStringLiteral(R"({"capabilities": "%1"})").arg(capabilities)});
  // Python starts slowly on a busy machine.
  return waitFor([&] { return connection().interface()->isServiceRegistered(notificationService).value(); }, 30000);
}

void NotificationBus::stopServer() {
  if (server_.state() == QProcess::NotRunning) return;
  server_.terminate();
  server_.waitForFinished();
}

QList<QVariantList> NotificationBus::calls(const QString& method) const {
  const QDBusMessage reply = connection().call(mockCall(QStringLiteral("GetMethodCalls"), {method}));
  QList<QVariantList> calls;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return calls;
  const auto list = reply.arguments().at(0).value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    qulonglong time = 0;
    QVariantList arguments;
    list.beginStructure();
    list >> time >> arguments;
    list.endStructure();
    for (QVariant& argument : arguments) argument = plain(argument);
    calls.append(arguments);
  }
  list.endArray();
  return calls;
}

void NotificationBus::invokeAction(uint id, const QString& actionKey) const {
  connection().call(mockCall(QStringLiteral("EmitSignal"),
                             {QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"),
                              QStringLiteral("us"), QVariantList{id, actionKey}}));
}

}  // namespace minutari::test
