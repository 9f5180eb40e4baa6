#include "app/detection/ControllerRecordingControl.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/RecordingFixtures.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace minutari::app {
namespace {

// The detector's start reaches the controller with its meeting application; the microphone's start is
// reported once, when the first system buffer has turned the recording from preparing to recording, and the
// recording's stop once, as it stops taking input.
TEST(ControllerRecordingControl, AStartNamesTheMeetingApplicationAndItsMicrophoneStartAndStopAreReportedOnce) {
  test::RecordingScene scene;
  ControllerRecordingControl control(scene.controller);
  QSignalSpy micStarted(&control, &RecordingControl::microphoneStarted);
  QSignalSpy stopped(&control, &RecordingControl::recordingStopped);

  control.start({.pid = 0, .bundleID = QStringLiteral("us.zoom.xos"), .appName = QStringLiteral("Zoom")});
  EXPECT_EQ(control.phase(), Phase::preparing);
  EXPECT_EQ(micStarted.size(), 0);
  const auto& core = scene.saving.core;
  ASSERT_EQ(core.callCount("library_set_meeting_app"), 1U);
  for (const auto& call : core.calls()) {
    if (call.function != "library_set_meeting_app") continue;
    EXPECT_EQ(call.arguments.at(1), "us.zoom.xos");
    EXPECT_EQ(call.arguments.at(2), "Zoom");
  }

  ASSERT_TRUE(test::waitFor([&] { return control.phase() == Phase::recording; }));
  EXPECT_EQ(micStarted.size(), 1);
  EXPECT_EQ(stopped.size(), 0);
  control.stop();
  EXPECT_EQ(stopped.size(), 1);
  ASSERT_TRUE(scene.waitUntilSaved());
  EXPECT_EQ(micStarted.size(), 1);
  EXPECT_EQ(stopped.size(), 1);
}

}  // namespace
}  // namespace minutari::app
