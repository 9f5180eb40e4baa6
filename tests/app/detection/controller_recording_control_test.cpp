#include "app/detection/ControllerRecordingControl.h"
#include "app/recording/RecordingController.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/support/PulseSinks.h"
#include "tests/app/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

// The detector's start reaches the controller with its meeting application, and is seen as a start.
TEST(ControllerRecordingControl, AStartNamesTheMeetingApplicationAndIsReportedOnce) {
  QTemporaryDir home;
  test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toStdString());
  fake::FakeCore core;
  RecordingController controller;
  ControllerRecordingControl control(controller);
  QSignalSpy started(&control, &RecordingControl::recordingStarted);

  control.start({.pid = 0, .bundleID = QStringLiteral("us.zoom.xos"), .appName = QStringLiteral("Zoom")});
  EXPECT_EQ(control.phase(), Phase::preparing);
  EXPECT_EQ(started.size(), 1);
  ASSERT_EQ(core.callCount("library_set_meeting_app"), 1U);
  for (const auto& call : core.calls()) {
    if (call.function != "library_set_meeting_app") continue;
    EXPECT_EQ(call.arguments.at(1), "us.zoom.xos");
    EXPECT_EQ(call.arguments.at(2), "Zoom");
  }
  EXPECT_FALSE(controller.pendingTargetBundleID());

  control.stop();
  ASSERT_TRUE(test::waitFor([&] { return control.phase() == Phase::done || control.phase() == Phase::failed; }));
  EXPECT_EQ(started.size(), 1);
}

}  // namespace
}  // namespace minutari::app
