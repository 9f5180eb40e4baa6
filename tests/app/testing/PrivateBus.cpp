#include "tests/app/testing/PrivateBus.h"

#include "tests/app/testing/PulseSinks.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDebug>
#include <QFile>
#include <QUuid>

namespace minutari::test {

namespace {

// A variant's value with D-Bus containers opened up: lists of texts and dictionaries as Qt values.
QVariant plain(const QVariant& value) {
  if (value.userType() == qMetaTypeId<QDBusVariant>()) return plain(value.value<QDBusVariant>().variant());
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

}  // namespace

PrivateBus::PrivateBus() : name_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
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
  daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config.fileName()});
  // The daemon binds its socket, which makes the file, a moment before it listens on it: on a busy machine a
  // connection made in between is refused, and a refused connection stays refused.
  const bool listening = waitFor([&] {
    if (!QFile::exists(dir_.filePath(QStringLiteral("bus")))) return false;
    if (QDBusConnection::connectToBus(address(), name_).isConnected()) return true;
    QDBusConnection::disconnectFromBus(name_);
    return false;
  });
  if (!listening) qWarning("PrivateBus: the bus daemon never took a connection");
}

PrivateBus::~PrivateBus() {
  QDBusConnection::disconnectFromBus(name_);
  daemon_.terminate();
  daemon_.waitForFinished();
}

QString PrivateBus::address() const { return QStringLiteral("unix:path=") + dir_.filePath(QStringLiteral("bus")); }

QDBusConnection PrivateBus::connection() const { return QDBusConnection(name_); }

bool PrivateBus::startMock(OwnedProcess& process, const QString& service, const QStringList& arguments) const {
  return startPython(process, service, QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
}

bool PrivateBus::startPython(OwnedProcess& process, const QString& service, const QStringList& arguments) const {
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
  // With a display and no bus of its own, libdbus would start a stray one.
  environment.remove(QStringLiteral("DISPLAY"));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("/usr/bin/python3"), arguments);
  // Python starts slowly on a busy machine: on two busy cores it took longer than half a minute.
  const bool registered = waitFor([&] {
    return process.state() == QProcess::NotRunning || connection().interface()->isServiceRegistered(service).value();
  });
  if (registered && process.state() != QProcess::NotRunning) return true;
  qWarning().noquote() << "the owner of" << service << "did not come up:" << process.readAll();
  return false;
}

QDBusMessage PrivateBus::callMock(const QString& service, const QString& path, const QString& method,
                                  const QVariantList& arguments) const {
  QDBusMessage message = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"), method);
  message.setArguments(arguments);
  return connection().call(message);
}

QList<QVariantList> PrivateBus::mockCalls(const QString& service, const QString& path, const QString& method) const {
  const QDBusMessage reply = callMock(service, path, QStringLiteral("GetMethodCalls"), {method});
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

}  // namespace minutari::test
