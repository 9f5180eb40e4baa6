// What a recording does when the machine lets it down midway, on the stand-in core and a real audio server
// of the test's own: a disk that fills, an output device that goes away. The user sees the reason in the
// popover's texts, and the recording is saved the normal way.
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/RecordingFixtures.h"
#include "tests/support/mount_required.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;
using test::waitFor;

constexpr uint64_t megabytes = 1000 * 1000;

class RecordingFaults : public ::testing::Test {
 protected:
  // The library's folder on a disk of its own of `bytes`.
  void libraryOnDiskOf(uint64_t bytes) { disk_.emplace(scene_.home.path().toStdString(), bytes); }

  test::RecordingScene scene_;
  // After the scene: unmounted before the scene's folder goes.
  std::optional<test::SmallDisk> disk_;
};

// The disk guard's refusal (its text: recording_disk_guard_test.cpp) fails the start before the core records.
TEST_F(RecordingFaults, ADiskWithoutRoomForTenMinutesRefusesTheStartAndSaysWhere) {
  libraryOnDiskOf(100 * megabytes);
  MINUTARI_REQUIRE_MOUNT(*disk_);
  QSignalSpy refused(&scene_.controller, &RecordingController::startRefused);
  scene_.controller.start({});
  EXPECT_EQ(scene_.controller.phase(), Phase::failed);
  const QString error = scene_.controller.lastError().value_or(QString());
  EXPECT_TRUE(error.startsWith(QStringLiteral("Not enough disk space to record: "))) << error.toStdString();
  ASSERT_EQ(refused.size(), 1);
  EXPECT_EQ(refused.at(0).at(0).toString(), error);
  EXPECT_EQ(scene_.saving.core.callCount("recording_start"), 0U);
}

TEST_F(RecordingFaults, AFillingDiskWarnsThenStopsTheRecordingTheNormalWayWithTheReason) {
  // Room to start: ten minutes of both tracks are 230.4 MB.
  libraryOnDiskOf(232 * megabytes);
  MINUTARI_REQUIRE_MOUNT(*disk_);
  auto& controller = scene_.controller;
  ASSERT_TRUE(scene_.startRecording());
  const QString meetingID = controller.recordingId().value_or(QString());
  EXPECT_EQ(controller.diskWarning(), std::nullopt);

  disk_->fill_leaving(megabytes / 2);
  scene_.clock->fire(10s);
  ASSERT_TRUE(controller.diskWarning());
  EXPECT_EQ(*controller.diskWarning(), QStringLiteral("Disk almost full — about 0 min of recording left"));

  // The system track fills the last half megabyte in seconds.
  ASSERT_TRUE(scene_.waitUntilSaved());
  EXPECT_EQ(controller.phase(), Phase::done);
  EXPECT_EQ(controller.lastError(), QStringLiteral("Recording stopped: the disk is full"));
  EXPECT_EQ(controller.diskWarning(), std::nullopt);
  const auto row = scene_.saving.core.meeting(meetingID.toStdString());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->error, "Recording stopped: the disk is full");
  EXPECT_EQ(scene_.saving.core.callCount("recording_finish"), 1U);
}

TEST_F(RecordingFaults, ARemovedOutputDeviceIsReplacedByTheDefaultAndTheWarningNamesIt) {
  auto& controller = scene_.controller;
  test::NullSink headset("Headset", 48000, true);
  test::NullSink loopback("Loopback", 48000, false);
  test::pactl({"set-default-sink", headset.name()});
  ASSERT_TRUE(scene_.startRecording());
  ASSERT_EQ(controller.recorder().tap()->wrappedOutputDevice(), headset.deviceID());
  // A virtual default is not followed while the headset is there, and taken when nothing else is left.
  test::pactl({"set-default-sink", loopback.name()});

  headset.unload();
  ASSERT_TRUE(waitFor([&] { return controller.sysCaptureWarning().has_value(); }));
  ASSERT_TRUE(waitFor([&] { return controller.devices().captureDeviceID() == loopback.deviceID(); }));
  EXPECT_EQ(controller.sysCaptureWarning(), QStringLiteral("Output device disconnected — recording from Loopback"));
  EXPECT_EQ(controller.phase(), Phase::recording);
  ASSERT_TRUE(scene_.stopRecording());
  EXPECT_EQ(controller.phase(), Phase::done);
  EXPECT_EQ(controller.lastError(), std::nullopt);
}

}  // namespace
}  // namespace minutari::app
