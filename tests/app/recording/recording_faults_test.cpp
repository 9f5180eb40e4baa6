// What a recording does when the machine lets it down midway, on the stand-in core and a real audio server
// of the test's own: a disk that fills, an output device that goes away. The user sees the reason in the
// popover's texts, and the recording is saved the normal way.
#include "tests/app/support/QtPrinting.h"
#include "tests/app/support/RecordingFixtures.h"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <QDir>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;
using test::waitFor;

constexpr uint64_t megabytes = 1000 * 1000;

class RecordingFaults : public ::testing::Test {
 protected:
  // The library's folder on a disk of its own of `bytes`; skips the test where mounting is not allowed.
  bool libraryOnDiskOf(uint64_t bytes) {
    disk_.emplace(scene_.home.path().toStdString(), bytes);
    return disk_->mounted();
  }
  QString audioDir() const { return QString::fromStdString(scene_.saving.core.audioDir()); }

  test::RecordingScene scene_;
  // After the scene: unmounted before the scene's folder goes.
  std::optional<test::SmallDisk> disk_;
};

TEST_F(RecordingFaults, ADiskWithoutRoomForTenMinutesRefusesTheStartAndSaysWhere) {
  if (!libraryOnDiskOf(100 * megabytes)) GTEST_SKIP() << disk_->why();
  scene_.controller.start();
  EXPECT_EQ(scene_.controller.phase(), Phase::failed);
  const QString error = scene_.controller.lastError().value_or(QString());
  EXPECT_TRUE(error.startsWith(QStringLiteral("Not enough disk space to record: "))) << error.toStdString();
  EXPECT_TRUE(error.contains(audioDir())) << error.toStdString();
  EXPECT_TRUE(error.endsWith(QStringLiteral("230 MB needed"))) << error.toStdString();
  EXPECT_EQ(scene_.saving.core.callCount("recording_start"), 0U);
}

TEST_F(RecordingFaults, AFillingDiskWarnsThenStopsTheRecordingTheNormalWayWithTheReason) {
  // Room to start: ten minutes of both tracks are 230.4 MB.
  if (!libraryOnDiskOf(232 * megabytes)) GTEST_SKIP() << disk_->why();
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

// The warning comes under ten minutes of room and not before: 300 MB leave about twelve minutes of both tracks.
TEST_F(RecordingFaults, TheDiskWarningWaitsUntilLessThanTenMinutesAreLeft) {
  if (!libraryOnDiskOf(300 * megabytes)) GTEST_SKIP() << disk_->why();
  auto& controller = scene_.controller;
  ASSERT_TRUE(scene_.startRecording());
  scene_.clock->fire(10s);
  EXPECT_EQ(controller.diskWarning(), std::nullopt) << disk_->free_bytes() << " bytes free";

  disk_->fill_leaving(100 * megabytes);
  scene_.clock->fire(10s);
  EXPECT_EQ(controller.diskWarning(), QStringLiteral("Disk almost full — about 4 min of recording left"));
  ASSERT_TRUE(scene_.stopRecording());
}

TEST_F(RecordingFaults, ARemovedOutputDeviceIsReplacedByTheDefaultAndTheWarningNamesIt) {
  auto& controller = scene_.controller;
  test::NullSink headset("Headset", 48000, true);
  test::NullSink loopback("Loopback", 48000, false);
  test::pactl({"set-default-sink", headset.name()});
  ASSERT_TRUE(scene_.startRecording());
  ASSERT_EQ(controller.recorder().tap()->wrappedOutputDevice(), headset.deviceId());
  // A virtual default is not followed while the headset is there, and taken when nothing else is left.
  test::pactl({"set-default-sink", loopback.name()});

  headset.unload();
  ASSERT_TRUE(waitFor([&] { return controller.sysCaptureWarning().has_value(); }));
  ASSERT_TRUE(waitFor([&] { return controller.devices().captureDeviceID() == loopback.deviceId(); }));
  EXPECT_EQ(controller.sysCaptureWarning(), QStringLiteral("Output device disconnected — recording from Loopback"));
  EXPECT_EQ(controller.phase(), Phase::recording);
  ASSERT_TRUE(scene_.stopRecording());
  EXPECT_EQ(controller.phase(), Phase::done);
  EXPECT_EQ(controller.lastError(), std::nullopt);
}

}  // namespace
}  // namespace minutari::app
