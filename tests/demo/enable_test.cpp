#include "core/demo/demo.hpp"

#include "core/db/db.hpp"
#include "core/paths.hpp"
#include "tests/support/env.hpp"
#include "tests/support/store_fixture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace minutari::demo {
namespace {

namespace fs = std::filesystem;
using test::ok;

// The user's own library, with one meeting whose window video is in the audio folder, switched to the demo
// library for this process.
TEST(DemoMode, ProcessUsesTheDemoLibraryAndLeavesTheUsersLibraryAlone) {
  test::TempDir data;
  test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  const fs::path library = data / "Minutari";
  const fs::path users_video = library / "audio" / "mine.window.mp4";
  {
    auto users = ok(db::Db::open(library / "db.sqlite"));
    ok(users.insert_meeting("mine", 1'700'000'000, "m.mic.opus", "m.sys.opus", "done"));
    ok(users.set_meeting_window_path("mine", users_video.string()));
  }
  fs::create_directories(users_video.parent_path());
  test::write_file(users_video, "the user's video");
  test::write_file(library / "audio" / "unnamed.window.mp4", "not named by any meeting");
  const auto users_db_time = fs::last_write_time(library / "db.sqlite");

  ok(enable_demo_mode());
  EXPECT_EQ(ok(paths::db_path()), library / "demo" / "db.sqlite");
  EXPECT_TRUE(fs::is_directory(library / "demo" / "video"));
  db::Db* db = db::try_db();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(ok(db->count_meetings()), 30);
  EXPECT_FALSE(ok(db->get_meeting("mine")));
  EXPECT_EQ(ok(db->get_meeting("demo-01"))->mic_path, (library / "demo" / "audio" / "demo-01.mic.opus").string());

  // The start-up sweep compares the audio folder with the database it opened, here the demo one, which names
  // none of the user's videos: it must delete none of them.
  EXPECT_TRUE(fs::exists(users_video));
  EXPECT_TRUE(fs::exists(library / "audio" / "unnamed.window.mp4"));
  EXPECT_EQ(fs::last_write_time(library / "db.sqlite"), users_db_time);
}

}  // namespace
}  // namespace minutari::demo
