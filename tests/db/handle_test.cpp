// The process-wide database: each case that opens it runs in a process of its own, so each sees the first use.
#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"

#include "tests/support/env.hpp"
#include "tests/support/own_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;
using db::Db;
using ::testing::HasSubstr;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(ProcessDb, RacingFirstCallersShareOneHandle) {
  if (!in_process_of_its_own()) return;
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  std::vector<Db*> handles(8);
  std::vector<std::thread> threads;
  for (auto& handle : handles) threads.emplace_back([&handle] { handle = db::try_db(); });
  for (auto& thread : threads) thread.join();

  ASSERT_NE(handles[0], nullptr) << db::open_error()->text();
  for (Db* handle : handles) EXPECT_EQ(handle, handles[0]);
  EXPECT_EQ(db::open_error(), nullptr);
  EXPECT_TRUE(handles[0]->insert_meeting("m", 1, "a", "b", "done"));
  EXPECT_EQ(db::try_db()->count_meetings(), 1);
  EXPECT_TRUE(fs::exists(data / "Minutari" / "db.sqlite"));
}

TEST(ProcessDb, OpenFailureIsKeptReportedAndNeverRetried) {
  if (!in_process_of_its_own()) return;
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  const auto file = data / "Minutari" / "db.sqlite";
  fs::create_directories(file);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(db::try_db(), nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();

  const std::string expected =
      "db open failed (" + file.string() + "): open sqlite at " + file.string() + ": unable to open database file";
  ASSERT_NE(db::open_error(), nullptr);
  EXPECT_EQ(db::open_error()->text(), expected);
  EXPECT_THAT(err, HasSubstr("minutari_core::db: " + expected));

  fs::remove(file);
  EXPECT_EQ(db::try_db(), nullptr);
  EXPECT_FALSE(fs::exists(file));
}

TEST(ProcessDb, UnresolvableLibraryIsKept) {
  if (!in_process_of_its_own()) return;
  ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  ScopedEnv home("HOME", "relative/home");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(db::try_db(), nullptr);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("db path resolution failed"));
  ASSERT_NE(db::open_error(), nullptr);
  EXPECT_EQ(db::open_error()->text(), "db path resolution failed: could not resolve project directories on this OS");
}

// A library whose meetings name some window videos, with files of every kind in its audio folder.
struct LibraryWithVideos {
  TempDir data;
  ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
  fs::path audio = data / "Minutari" / "audio";

  LibraryWithVideos() {
    {
      auto db = Db::open(data / "Minutari" / "db.sqlite");
      if (!db) throw std::runtime_error(db.error().text());
      for (const char* id : {"a", "b", "c"}) (void)db->insert_meeting(id, 1, "m", "s", "done");
      // Only the file name counts, wherever the path points; any status keeps its video.
      (void)db->set_meeting_window_path("a", "/moved/elsewhere/kept.window.mp4");
      (void)db->update_meeting_status("b", "failed");
      (void)db->set_meeting_window_path("b", (audio / "failed-meeting.window.mp4").string());
      (void)db->set_meeting_window_path("c", "");
    }
    fs::create_directories(audio / "folder.window.mp4");
    for (const char* name : {"kept.window.mp4", "failed-meeting.window.mp4", "orphan.window.mp4",
                             "0e5d-4c1a.window.mp4", "B.MOV", "clip.mp4", "notes.txt", "x.mic.opus", ".window.mp4",
                             "upper.WINDOW.MP4"}) {
      write_file(audio / name, "video bytes");
    }
    write_file(data / "target.window.mp4", "not ours");
    fs::create_symlink(data / "target.window.mp4", audio / "link.window.mp4");
  }
};

TEST(ProcessDb, SweepRemovesOnlyUnnamedWindowVideos) {
  if (!in_process_of_its_own()) return;
  LibraryWithVideos library;
  ScopedEnv plain("NO_COLOR", "1");
  log::init_logging();
  ::testing::internal::CaptureStdout();
  ASSERT_NE(db::try_db(), nullptr);
  EXPECT_THAT(::testing::internal::GetCapturedStdout(),
              HasSubstr("minutari_core::db: reclaimed 2 orphan video file(s), 22 bytes freed"));
  EXPECT_EQ(names_in(library.audio),
            (std::set<std::string>{"kept.window.mp4", "failed-meeting.window.mp4", "B.MOV", "clip.mp4", "notes.txt",
                                   "x.mic.opus", ".window.mp4", "upper.WINDOW.MP4", "folder.window.mp4",
                                   "link.window.mp4"}));
  EXPECT_TRUE(fs::exists(library.data / "target.window.mp4"));
}

TEST(ProcessDb, SweepLeavesTheAudioFolderAloneUnderAnOverride) {
  if (!in_process_of_its_own()) return;
  LibraryWithVideos library;
  const auto before = names_in(library.audio);
  const auto demo = paths::demo_dir();
  ASSERT_TRUE(demo);
  paths::set_db_path_override(*demo / "db.sqlite");
  ASSERT_NE(db::try_db(), nullptr);
  EXPECT_EQ(names_in(library.audio), before);
  EXPECT_TRUE(fs::exists(*demo / "db.sqlite"));
}

TEST(ProcessDb, SweepIsSkippedWhenWindowPathsCannotBeRead) {
  TempDir data;
  auto opened = Db::open(data / "db.sqlite");
  ASSERT_TRUE(opened);
  ASSERT_TRUE(opened->insert_meeting("m", 1, "a", "b", "done"));
  auto raw = db::sqlite::Connection::open((data / "db.sqlite").c_str(), SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(raw);
  write_file(data / "orphan.window.mp4");

  // Another program's schema that the paths' query cannot read at all.
  ASSERT_TRUE(raw->execute("ALTER TABLE meetings RENAME COLUMN window_path TO moved_window_path"));
  db::reclaim_orphan_videos(*opened, data.path());
  EXPECT_TRUE(fs::exists(data / "orphan.window.mp4"));

  ASSERT_TRUE(raw->execute("ALTER TABLE meetings RENAME COLUMN moved_window_path TO window_path"));
  ASSERT_TRUE(raw->execute("UPDATE meetings SET window_path = 'other.window.mp4'"));
  db::reclaim_orphan_videos(*opened, data.path());
  EXPECT_FALSE(fs::exists(data / "orphan.window.mp4"));
}

}  // namespace
}  // namespace minutari::test
