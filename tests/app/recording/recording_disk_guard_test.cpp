// The disk guard of a recording on a small disk of the test's own: the start it refuses and why, the warning
// under ten minutes of room, the full disk it reports while the room to save is still held, and the room it
// gives back.
#include "app/recording/RecordingDiskGuard.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/ManualClock.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/env.hpp"
#include "tests/support/mount_required.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t megabytes = 1000 * 1000;

class RecordingDiskGuardTest : public ::testing::Test {
 protected:
  // The library's audio folder on a disk of its own of `bytes`.
  void libraryOnDiskOf(uint64_t bytes) {
    disk_.emplace(home_.path().toStdString(), bytes);
    if (disk_->mounted()) QDir().mkpath(audioDir());
  }
  QString audioDir() const { return QString::fromStdString(core_.audioDir()); }

  QTemporaryDir home_;
  test::ScopedEnv dataHome_{"XDG_DATA_HOME", home_.path().toStdString()};
  fake::FakeCore core_;
  std::shared_ptr<test::ManualClock> clock_ = std::make_shared<test::ManualClock>();
  RecordingDiskGuard guard_{clock_};
  // After the guard: unmounted (lazily) before the guard lets its reserve go.
  std::optional<test::SmallDisk> disk_;
};

// Ten minutes of both tracks are 230.4 MB, with the window video 530.4 MB; 200 MB at the least.
TEST_F(RecordingDiskGuardTest, AStartIsRefusedWithoutRoomForTenMinutesAndTheRefusalSaysWhereAndHowMuch) {
  libraryOnDiskOf(300 * megabytes);
  MINUTARI_REQUIRE_MOUNT(*disk_);
  EXPECT_EQ(guard_.startRefusal(false), std::nullopt);
  const auto withVideo = guard_.startRefusal(true);
  ASSERT_TRUE(withVideo);
  EXPECT_TRUE(withVideo->endsWith(QStringLiteral("530 MB needed"))) << withVideo->toStdString();

  disk_->fill_leaving(100 * megabytes);
  const QString refusal = guard_.startRefusal(false).value_or(QString());
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("Not enough disk space to record: "))) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(QStringLiteral(" free in ") + audioDir() + QStringLiteral(", "))) << refusal.toStdString();
  EXPECT_TRUE(refusal.endsWith(QStringLiteral("230 MB needed"))) << refusal.toStdString();
}

// The warning comes under ten minutes of room and not before: 300 MB leave about twelve minutes of both
// tracks. It is given once, and goes only when cleared.
TEST_F(RecordingDiskGuardTest, TheDiskWarningWaitsUntilLessThanTenMinutesAreLeft) {
  libraryOnDiskOf(300 * megabytes);
  MINUTARI_REQUIRE_MOUNT(*disk_);
  QSignalSpy warned(&guard_, &RecordingDiskGuard::warningChanged);
  ASSERT_EQ(guard_.startRefusal(false), std::nullopt);
  guard_.watch(clock_->now());
  ASSERT_EQ(clock_->fire(10s), 1);
  EXPECT_EQ(guard_.warning(), std::nullopt) << disk_->free_bytes() << " bytes free";

  disk_->fill_leaving(100 * megabytes);
  clock_->fire(10s);
  EXPECT_EQ(guard_.warning(), QStringLiteral("Disk almost full — about 4 min of recording left"));
  disk_->fill_leaving(50 * megabytes);
  clock_->fire(10s);
  EXPECT_EQ(guard_.warning(), QStringLiteral("Disk almost full — about 4 min of recording left"));
  EXPECT_EQ(warned.size(), 1);

  guard_.clearWarning();
  EXPECT_EQ(guard_.warning(), std::nullopt);
  EXPECT_EQ(warned.size(), 2);
  guard_.stopWatching();
  EXPECT_FALSE(clock_->isRunning(10s));
}

// The room to save grows with what is recorded; once the disk cannot give more, the guard says the disk is
// full, and the room it held is there for the saving until given back.
TEST_F(RecordingDiskGuardTest, AFullDiskIsReportedWhileTheRoomToSaveIsStillHeld) {
  libraryOnDiskOf(240 * megabytes);
  MINUTARI_REQUIRE_MOUNT(*disk_);
  QSignalSpy full(&guard_, &RecordingDiskGuard::diskFull);
  ASSERT_EQ(guard_.startRefusal(false), std::nullopt);
  guard_.watch(clock_->now());
  // Twenty seconds ahead: what is recorded until the check after next.
  EXPECT_EQ(guard_.reserve().held(), DiskReserve::bytesFor(20));

  clock_->advance(60s);
  clock_->fire(10s);
  EXPECT_EQ(guard_.reserve().held(), DiskReserve::bytesFor(80));
  EXPECT_EQ(full.size(), 0);

  disk_->fill_leaving(0);
  clock_->advance(60s);
  clock_->fire(10s);
  ASSERT_EQ(full.size(), 1);
  EXPECT_EQ(full.at(0).at(0).toString(), QStringLiteral("Recording stopped: the disk is full"));
  EXPECT_EQ(guard_.reserve().held(), DiskReserve::bytesFor(80));
  EXPECT_EQ(guard_.writeFailureReason(QStringLiteral("No space left on device")),
            QStringLiteral("Recording stopped: the disk is full"));

  const uint64_t before = disk_->free_bytes();
  guard_.releaseRoom();
  EXPECT_GE(disk_->free_bytes(), before + static_cast<uint64_t>(DiskReserve::bytesFor(80)));
}

// A write that fails on a disk with room left is told with the write's own reason.
TEST_F(RecordingDiskGuardTest, AWriteFailureWithRoomLeftKeepsItsOwnReason) {
  ASSERT_EQ(guard_.startRefusal(false), std::nullopt);
  EXPECT_EQ(guard_.writeFailureReason(QStringLiteral("Input/output error")),
            QStringLiteral("Recording stopped: the system audio could not be written (Input/output error)"));
}

}  // namespace
}  // namespace minutari::app
