// The services scripts/test starts for the application's tests answer as the tests expect.
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>

namespace {

QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {}) {
  QProcess process;
  if (!environment.isEmpty()) process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(20000) || process.exitCode() != 0) {
    return QStringLiteral("failed (%1): %2").arg(process.exitCode()).arg(QString::fromUtf8(process.readAllStandardError()));
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

QVariant property(const QString& service, const QString& path, const QString& interface, const QString& name) {
  QDBusInterface properties(service, path, QStringLiteral("org.freedesktop.DBus.Properties"));
  QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), interface, name);
  return reply.isValid() ? reply.value().variant() : QVariant();
}

TEST(TestServices, DisplayHasAWindowManager) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
  EXPECT_TRUE(run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                  .contains(QStringLiteral("# 0x")));
}

TEST(TestServices, SessionBusIsTheRunsOwn) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  ASSERT_FALSE(runtime.isEmpty());
  EXPECT_EQ(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus"));
  EXPECT_TRUE(QDBusConnection::sessionBus().isConnected());
}

TEST(TestServices, NotificationsOfferActionsAndTakeOne) {
  QDBusInterface notifications(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
                               QStringLiteral("org.freedesktop.Notifications"));
  QDBusReply<QStringList> capabilities = notifications.call(QStringLiteral("GetCapabilities"));
  ASSERT_TRUE(capabilities.isValid()) << capabilities.error().message().toStdString();
  EXPECT_TRUE(capabilities.value().contains(QStringLiteral("actions")));
  QDBusReply<uint> id = notifications.call(QStringLiteral("Notify"), QStringLiteral("Minutari"), 0U, QString(),
                                           QStringLiteral("Meeting detected"), QStringLiteral("Record it?"),
                                           QStringList{QStringLiteral("record"), QStringLiteral("Record")}, QVariantMap(), -1);
  ASSERT_TRUE(id.isValid()) << id.error().message().toStdString();
  EXPECT_GT(id.value(), 0U);
}

TEST(TestServices, TrayWatcherReportsAHostAndQtShowsATrayItemOnX11) {
  EXPECT_EQ(property(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                     QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("IsStatusNotifierHostRegistered")),
            QVariant(true));
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  EXPECT_EQ(run(QStringLiteral(MINUTARI_TRAY_PROBE), {}, environment), QString());
}

TEST(TestServices, KeyringHasAnUnlockedDefaultCollection) {
  QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                         QStringLiteral("org.freedesktop.Secret.Service"));
  QDBusReply<QDBusObjectPath> collection = secrets.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
  ASSERT_TRUE(collection.isValid()) << collection.error().message().toStdString();
  ASSERT_NE(collection.value().path(), QStringLiteral("/"));
  EXPECT_EQ(property(QStringLiteral("org.freedesktop.secrets"), collection.value().path(),
                     QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")),
            QVariant(false));
}

TEST(TestServices, EvolutionDataServerHasTheDefaultTaskListAndACalendarFactory) {
  auto* bus = QDBusConnection::sessionBus().interface();
  EXPECT_TRUE(bus->isServiceRegistered(QStringLiteral("org.gnome.evolution.dataserver.Calendar8")).value());
  const QString sources = run(QStringLiteral("gdbus"),
                              {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                               QStringLiteral("org.gnome.evolution.dataserver.Sources5"), QStringLiteral("--object-path"),
                               QStringLiteral("/org/gnome/evolution/dataserver/SourceManager"), QStringLiteral("--method"),
                               QStringLiteral("org.freedesktop.DBus.ObjectManager.GetManagedObjects")});
  EXPECT_TRUE(sources.contains(QStringLiteral("system-task-list"))) << sources.left(300).toStdString();
}

}  // namespace
