// The room a recording holds back to be saved: taken from the disk as it grows, refused when the disk has
// no more, and given back whole.
#include "app/recording/DiskReserve.h"
#include "tests/support/mount_required.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

constexpr int64_t megabytes = 1000 * 1000;

TEST(DiskReserve, HoldsRoomOnTheDiskUntilReleasedAndSaysWhenThereIsNoMore) {
  QTemporaryDir folder;
  test::SmallDisk disk(folder.path().toStdString(), 20 * megabytes);
  MINUTARI_REQUIRE_MOUNT(disk);
  const auto before = static_cast<int64_t>(disk.free_bytes());
  {
    DiskReserve reserve;
    ASSERT_TRUE(reserve.hold(folder.path(), 4 * megabytes)) << reserve.failure().toStdString();
    ASSERT_TRUE(reserve.hold(folder.path(), 8 * megabytes)) << reserve.failure().toStdString();
    EXPECT_LE(static_cast<int64_t>(disk.free_bytes()), before - 8 * megabytes);
    // Nothing in the folder names it: nothing is left behind whatever way the process ends.
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    EXPECT_FALSE(reserve.hold(folder.path(), 40 * megabytes));
    EXPECT_TRUE(reserve.outOfSpace());
    EXPECT_EQ(reserve.held(), 8 * megabytes);

    reserve.release();
    EXPECT_EQ(static_cast<int64_t>(disk.free_bytes()), before);
    ASSERT_TRUE(reserve.hold(folder.path(), 2 * megabytes));
  }
  EXPECT_EQ(static_cast<int64_t>(disk.free_bytes()), before);
}

TEST(DiskReserve, AFolderThatCannotHoldAFileIsAFailureOtherThanAFullDisk) {
  DiskReserve reserve;
  EXPECT_FALSE(reserve.hold(QStringLiteral("/nonexistent/minutari"), megabytes));
  EXPECT_FALSE(reserve.outOfSpace());
  EXPECT_FALSE(reserve.failure().isEmpty());
}

TEST(DiskReserve, CoversBothOpusTracksOfWhatWasRecorded) {
  // Six hours: both tracks at 24 kbit/s are 2 × 64.8 MB.
  EXPECT_GE(DiskReserve::bytesFor(6 * 3600) - DiskReserve::fixedBytes, 2 * 6 * 3600 * 24000 / 8);
}

}  // namespace
}  // namespace minutari::app
