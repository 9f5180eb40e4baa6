#include "core/demo/demo.hpp"

#include "core/audio/playback_cache.hpp"
#include "core/db/db.hpp"
#include "core/file_io.hpp"
#include "core/interface/removal.hpp"
#include "core/interface/storage.hpp"
#include "core/paths.hpp"
#include "tests/support/env.hpp"
#include "tests/support/own_process.hpp"
#include "tests/support/store_fixture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace minutari::demo {
namespace {

namespace fs = std::filesystem;
using test::ok;

// Demo mode holds for the rest of the process (the database it names is never named again), so each case
// enables it in a process of its own.

// The user's own library, with one meeting whose window video is in the audio folder, switched to the demo
// library for this process.
TEST(DemoMode, ProcessUsesTheDemoLibraryAndLeavesTheUsersLibraryAlone) {
  if (!test::in_process_of_its_own()) return;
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

// Every file of the user's library with its bytes, the demo folder left out.
std::map<std::string, std::string> users_files(const fs::path& library) {
  std::map<std::string, std::string> files;
  for (auto entry = fs::recursive_directory_iterator(library); entry != fs::recursive_directory_iterator(); ++entry) {
    if (entry->path() == library / "demo") {
      entry.disable_recursion_pending();
      continue;
    }
    if (entry->is_regular_file()) files[fs::relative(entry->path(), library).string()] = ok(file_io::read_whole(entry->path()));
  }
  return files;
}

// A demo session deletes a meeting, makes playback copies and receives an imported file: the user's library
// folder is byte for byte what it was, and the storage figures are the demo library's own. Leaving demo mode
// takes the demo library's files with it, its playback copies among them, and leaves the user's own.
TEST(DemoMode, ASessionChangesNothingOfTheUsersLibraryAndCountsItsOwnStorage) {
  if (!test::in_process_of_its_own()) return;
  test::TempDir data;
  test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  const fs::path library = data / "Minutari";
  {
    auto users = ok(db::Db::open(library / "db.sqlite"));
    ok(users.insert_meeting("mine", 1'700'000'000, (library / "audio" / "m.mic.opus").string(),
                            (library / "audio" / "m.sys.opus").string(), "done"));
  }
  fs::create_directories(library / "audio");
  test::write_file(library / "audio" / "m.mic.opus", "the user's microphone");
  test::write_file(library / "audio" / "m.sys.opus", "the user's system audio");
  const fs::path users_copy = ok(paths::cache_dir()) / "m.mic.wav";
  test::write_file(users_copy, "the user's playback copy");
  const auto before = users_files(library);

  ok(enable_demo_mode());
  const fs::path demo_audio = library / "demo" / "audio";
  EXPECT_EQ(ok(paths::audio_dir()), demo_audio);
  const auto copy = ok(audio::playback_wav_for_opus(demo_audio / "demo-01.mic.opus"));
  EXPECT_EQ(copy.parent_path(), ok(paths::cache_dir()) / "demo") << "apart from the user's copies";
  const auto tracks = ok(paths::final_audio_paths_for("imported"));
  test::write_file(tracks.mic, "an imported track");
  EXPECT_TRUE(interface::library_delete_meeting("demo-02").ok);

  const auto usage = interface::library_disk_usage();
  EXPECT_EQ(usage.call_count, 29);
  EXPECT_GT(usage.audio_bytes, 100'000) << "the demo tracks";
  EXPECT_EQ(users_files(library), before);

  ok(leave_demo_mode());
  EXPECT_FALSE(fs::exists(library / "demo"));
  EXPECT_FALSE(fs::exists(copy.parent_path()));
  EXPECT_EQ(users_files(library), before);
  EXPECT_EQ(ok(file_io::read_whole(users_copy)), "the user's playback copy");
}

// Videos someone placed for the demo library are not the demo library's to remove.
TEST(DemoMode, LeavingKeepsPlacedVideos) {
  if (!test::in_process_of_its_own()) return;
  test::TempDir data;
  test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  const fs::path placed = data / "Minutari" / "demo" / "video" / "demo-01.window.mp4";
  fs::create_directories(placed.parent_path());
  test::write_file(placed, "a placed video");
  ok(enable_demo_mode());
  ok(leave_demo_mode());
  EXPECT_EQ(ok(file_io::read_whole(placed)), "a placed video");
  EXPECT_FALSE(fs::exists(data / "Minutari" / "demo" / "audio"));
}

}  // namespace
}  // namespace minutari::demo
