// The meeting application's window title under Xvfb, asked for with the process that plays its sound.
#include "app/recording/MeetingApplication.h"
#include "tests/app/testing/OwnedProcess.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/TestWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace minutari::app {
namespace {

using test::waitFor;

TEST(MeetingApplicationWindow, AHelperProcessGetsTheFrontWindowTitleOfItsParent) {
  // Windows the test's own process owns, as an application owns its windows while a helper it started
  // plays its sound.
  const QString ownedByThisProcess = QStringLiteral("--pid=%1").arg(QCoreApplication::applicationPid());
  TestWindow back(QStringLiteral("Call controls"), 320, 240, {ownedByThisProcess});
  ASSERT_TRUE(waitFor([] { return !MeetingApplication::frontWindowTitle(QCoreApplication::applicationPid()).isEmpty(); }));
  TestWindow front(QStringLiteral("Weekly sync"), 320, 240, {ownedByThisProcess, QStringLiteral("--raise")});
  minutari::test::OwnedProcess helper;
  helper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(helper.waitForStarted());

  EXPECT_TRUE(waitFor([&] { return MeetingApplication::frontWindowTitle(helper.processId()) == QStringLiteral("Weekly sync"); }))
      << MeetingApplication::frontWindowTitle(helper.processId()).toStdString();
  front.close();
  EXPECT_TRUE(waitFor([&] { return MeetingApplication::frontWindowTitle(helper.processId()) == QStringLiteral("Call controls"); }))
      << MeetingApplication::frontWindowTitle(helper.processId()).toStdString();
  helper.kill();
  helper.waitForFinished();
}

}  // namespace
}  // namespace minutari::app
