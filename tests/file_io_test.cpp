#include "core/file_io.hpp"

#include "tests/support/file_names.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/unwritable_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(FileIo, ReplaceCreatesOrReplacesTheWholeContent) {
  TempDir dir;
  ASSERT_TRUE(file_io::replace_atomically(dir / "f.json", "a much longer first content"));
  ASSERT_TRUE(file_io::replace_atomically(dir / "f.json", "short"));
  EXPECT_EQ(file_io::read_whole(dir / "f.json"), "short");
  ASSERT_TRUE(file_io::replace_atomically(dir / "f.json", ""));
  EXPECT_EQ(file_io::read_whole(dir / "f.json"), "");
  EXPECT_THAT(sorted_file_names(dir.path()), ElementsAre("f.json"));
}

TEST(FileIo, ReplaceKeepsSymbolicLinksAndPermissionBits) {
  TempDir dir;
  fs::create_directory(dir / "real");
  write_file(dir / "real" / "f.json", "old");
  fs::permissions(dir / "real" / "f.json", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/f.json", dir / "link.json");

  ASSERT_TRUE(file_io::replace_atomically(dir / "link.json", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_EQ(file_io::read_whole(dir / "real" / "f.json"), "new");
  EXPECT_EQ(fs::status(dir / "real" / "f.json").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THAT(sorted_file_names(dir / "real"), ElementsAre("f.json"));
}

TEST(FileIo, FailedReplaceLeavesTheOldFileAndNoTemporaryFile) {
  TempDir dir;
  write_file(dir / "f.json", "old");
  {
    const UnwritableFile locked(dir / "f.json");
    if (!locked.active()) GTEST_SKIP() << "this file system cannot make a file unwritable for root";
    EXPECT_FALSE(file_io::replace_atomically(dir / "f.json", "new"));
  }
  EXPECT_EQ(file_io::read_whole(dir / "f.json"), "old");
  EXPECT_THAT(sorted_file_names(dir.path()), ElementsAre("f.json"));

  fs::create_directory(dir / "folder.json");
  const auto onto_folder = file_io::replace_atomically(dir / "folder.json", "new");
  ASSERT_FALSE(onto_folder);
  EXPECT_EQ(onto_folder.error().text(), "Is a directory");
  EXPECT_THAT(sorted_file_names(dir.path()), ElementsAre("f.json", "folder.json"));
}

TEST(FileIo, ReadWholeReportsTheSystemError) {
  TempDir dir;
  const auto missing = file_io::read_whole(dir / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "No such file or directory");
  EXPECT_FALSE(file_io::read_whole(dir.path()));
}

}  // namespace
}  // namespace minutari::test
