#include "core/audio/cache_bound.hpp"

#include "tests/support/temp_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;

// A file of `size` bytes last used `seconds` after the epoch.
void cached(const fs::path& file, std::size_t size, time_t seconds) {
  write_file(file, std::string(size, 'x'));
  const std::array<timespec, 2> times{timespec{seconds, 0}, timespec{0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times.data(), 0), 0);
}

time_t used(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(::stat(file.c_str(), &status), 0);
  return status.st_atim.tv_sec;
}

TEST(PlaybackCacheBound, TheLeastRecentlyUsedGoFirstAndTheCopyAskedForStays) {
  TempDir dir;
  cached(dir / "old.wav", 100, 1000);
  cached(dir / "old.peaks", 10, 1500);
  cached(dir / "recent.wav", 100, 2000);
  cached(dir / "asked.wav", 100, 500);

  audio::keep_within(dir.path(), 1000, dir / "asked.wav");
  EXPECT_TRUE(fs::exists(dir / "old.wav")) << "within the bound, nothing goes";

  audio::keep_within(dir.path(), 250, dir / "asked.wav");
  EXPECT_FALSE(fs::exists(dir / "old.wav"));
  EXPECT_TRUE(fs::exists(dir / "old.peaks")) << "once within the bound, the rest stay";
  EXPECT_TRUE(fs::exists(dir / "recent.wav"));
  EXPECT_TRUE(fs::exists(dir / "asked.wav")) << "the oldest of all, but just asked for";

  audio::keep_within(dir.path(), 50, dir / "asked.wav");
  EXPECT_FALSE(fs::exists(dir / "old.peaks"));
  EXPECT_FALSE(fs::exists(dir / "recent.wav"));
  EXPECT_TRUE(fs::exists(dir / "asked.wav")) << "kept even alone above the bound";
}

TEST(PlaybackCacheBound, AUseMovesTheAccessTimeAndLeavesTheModificationTime) {
  TempDir dir;
  cached(dir / "copy.wav", 10, 1000);
  const auto made = fs::last_write_time(dir / "copy.wav");
  audio::mark_used(dir / "copy.wav");
  EXPECT_GT(used(dir / "copy.wav"), 1000);
  EXPECT_EQ(fs::last_write_time(dir / "copy.wav"), made);
}

}  // namespace
}  // namespace minutari::test
