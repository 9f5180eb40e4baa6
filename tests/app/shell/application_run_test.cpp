// The application itself on the real core, under Xvfb, the test session's bus and PulseAudio: its tray
// item registers with the session's watcher and its tooltip follows a short automatic recording, which
// ends saved.
#include "tests/app/testing/OwnedProcess.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/UserHome.h"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList registeredItems() {
  QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
                         QStringLiteral("org.freedesktop.DBus.Properties"));
  QDBusReply<QDBusVariant> items = watcher.call(QStringLiteral("Get"), QStringLiteral("org.kde.StatusNotifierWatcher"),
                                                QStringLiteral("RegisteredStatusNotifierItems"));
  return items.isValid() ? items.value().variant().toStringList() : QStringList();
}

// The tooltip's text of the item that `service` shows, as gdbus prints it.
QString toolTipOf(const QString& service) {
  QProcess gdbus;
  gdbus.start(QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), service,
                                        QStringLiteral("--object-path"), QStringLiteral("/StatusNotifierItem"),
                                        QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                        QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ToolTip")});
  gdbus.waitForFinished(5000);
  const auto match = QRegularExpression(QStringLiteral("'(Minutari[^']*)'")).match(QString::fromUtf8(gdbus.readAllStandardOutput()));
  return match.hasMatch() ? match.captured(1) : QString();
}

// The one function the application takes from Qt beyond its public headers is bound weakly: the dynamic loader
// starts the application on a Qt built without it, rather than refuse it for a missing symbol.
TEST(ApplicationRun, NeedsNoFunctionOutsideQtsPublicInterfaceToStart) {
  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("--dynamic"), QStringLiteral("--undefined-only"), QStringLiteral(MINUTARI_APP)});
  ASSERT_TRUE(nm.waitForFinished(60'000));
  const QString symbols = QString::fromUtf8(nm.readAllStandardOutput());
  const auto hook = QRegularExpression(QStringLiteral("^\\s*(\\S)\\s+\\S*qDBusAddSpyHook\\S*$"), QRegularExpression::MultilineOption).match(symbols);
  ASSERT_TRUE(hook.hasMatch()) << symbols.toStdString();
  EXPECT_EQ(hook.captured(1), QStringLiteral("w")) << hook.captured(0).toStdString();
}

TEST(ApplicationRun, AutomaticRecordingOnTheRealCoreEndsSavedWithATrayItemThatFollowsIt) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
  QTemporaryDir home;
  auto environment = minutari::test::environmentInHome(home.path());
  environment.insert(QStringLiteral("MNUTA_AUTO_BOTH_TEST"), QStringLiteral("4"));
  environment.insert(QStringLiteral("MNUTA_NO_TRANSCRIBE"), QString());
  environment.insert(QStringLiteral("MNUTA_SKIP_ONBOARDING"), QString());
  minutari::test::OwnedProcess app;
  app.setProcessEnvironment(environment);
  app.start(QStringLiteral(MINUTARI_APP), QStringList());
  ASSERT_TRUE(app.waitForStarted());

  QStringList toolTips;
  const bool ended = minutari::test::wait_until(
      [&] {
        for (const QString& item : registeredItems()) {
          const QString service = item.section(QLatin1Char('/'), 0, 0);
          if (QDBusConnection::sessionBus().interface()->servicePid(service).value() != app.processId()) continue;
          const QString toolTip = toolTipOf(service);
          if (!toolTip.isEmpty() && !toolTips.contains(toolTip)) toolTips.append(toolTip);
        }
        return app.waitForFinished(100) || app.state() == QProcess::NotRunning;
      },
      std::chrono::minutes(1), std::chrono::milliseconds(0));
  ASSERT_TRUE(ended) << "still running after a minute";
  const QString log = QString::fromUtf8(app.readAllStandardError());
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("Auto both-audio test: 4.0s")));
  EXPECT_TRUE(log.contains(QStringLiteral("Final phase=5 duration="))) << log.toStdString();
  const QRegularExpression recording(QStringLiteral("^Minutari \\d+:\\d\\d "));
  EXPECT_TRUE(std::ranges::any_of(toolTips, [&](const QString& tip) { return recording.match(tip).hasMatch(); }))
      << toolTips.join(QStringLiteral(" | ")).toStdString();
}

// Where a tray is shown, launching the application again opens the popover at the tray item; the second
// launch hands over and ends.
TEST(ApplicationRun, ALaterLaunchOpensThePopoverAtTheTrayItem) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
  QTemporaryDir home;
  auto environment = minutari::test::environmentInHome(home.path());
  environment.insert(QStringLiteral("MNUTA_NO_TRANSCRIBE"), QString());
  environment.insert(QStringLiteral("MNUTA_SKIP_ONBOARDING"), QString());
  minutari::test::OwnedProcess first;
  first.setProcessEnvironment(environment);
  first.start(QStringLiteral(MINUTARI_APP), QStringList());
  ASSERT_TRUE(first.waitForStarted());
  const auto hasTrayItem = [&] {
    return std::ranges::any_of(registeredItems(), [&](const QString& item) {
      const QString service = item.section(QLatin1Char('/'), 0, 0);
      return QDBusConnection::sessionBus().interface()->servicePid(service).value() == first.processId();
    });
  };
  QString log;
  const auto logged = [&](const QString& text) {
    log += QString::fromUtf8(first.readAllStandardError());
    return log.contains(text);
  };
  const auto listening = [&] { return hasTrayItem() && logged(QStringLiteral("start-up: demo shortcut")); };
  ASSERT_TRUE(QTest::qWaitFor(listening, 60000))
      << log.toStdString();

  minutari::test::OwnedProcess second;
  second.setProcessEnvironment(environment);
  second.start(QStringLiteral(MINUTARI_APP), QStringList());
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return logged(QStringLiteral("launched again: showing the popover")); }, 30000))
      << log.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
}

}  // namespace
