#include "core/demo/demo.hpp"

#include "core/audio/opus_reader.hpp"
#include "core/db/db.hpp"
#include "core/demo/seed.hpp"
#include "tests/support/env.hpp"
#include "tests/support/store_fixture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace minutari::demo {
namespace {

namespace fs = std::filesystem;
using test::error_text;
using test::ok;

class DemoSeedTest : public ::testing::Test {
 protected:
  DemoSeedTest() {
    fs::create_directories(audio_);
    fs::create_directories(video_);
  }

  Status seed() { return seed_if_empty(database_, audio_, video_); }
  // A connection of the test's own, as the application would open after seeding.
  db::Db open() { return ok(db::Db::open(database_)); }

  std::map<std::string, fs::file_time_type> track_times() const {
    std::map<std::string, fs::file_time_type> times;
    for (const auto& entry : fs::directory_iterator(audio_)) times[entry.path().filename()] = entry.last_write_time();
    return times;
  }

  test::TempDir dir_;
  test::ScopedEnv zone_{"TZ", "UTC"};
  fs::path database_ = dir_ / "demo" / "db.sqlite";
  fs::path audio_ = dir_ / "demo" / "audio";
  fs::path video_ = dir_ / "demo" / "video";
};

std::tm utc(int64_t unix_seconds) {
  const auto t = static_cast<std::time_t>(unix_seconds);
  std::tm out{};
  gmtime_r(&t, &out);
  return out;
}

float peak(const std::vector<int16_t>& samples) {
  int loudest = 0;
  for (int16_t s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
  return static_cast<float>(loudest) / 32768.0F;
}

TEST_F(DemoSeedTest, FreshFolderIsSeededAndASecondRunChangesNothing) {
  tzset();
  ok(seed());
  auto db = open();
  EXPECT_EQ(ok(db.count_meetings()), 30);
  EXPECT_EQ(ok(db.count_segments()), 287);
  auto folders = ok(db.list_folders());
  std::ranges::sort(folders, {}, &db::FolderRow::id);
  std::vector<std::string> folder_names;
  for (const auto& folder : folders) {
    EXPECT_FALSE(folder.parent_id);
    folder_names.push_back(folder.name);
  }
  EXPECT_EQ(folder_names, (std::vector<std::string>{"Procurement", "Operations", "Sales & Logistics", "Team & People",
                                                    "Board & Investors"}));
  EXPECT_EQ(ok(db.list_tags()).size(), 15U);
  std::set<std::string> tracks;
  for (const auto& entry : fs::directory_iterator(audio_)) tracks.insert(entry.path().filename());
  EXPECT_EQ(tracks.size(), 60U);
  EXPECT_TRUE(tracks.contains("demo-30.sys.opus"));

  // The first record as the library shows it.
  const auto first = ok(db.get_meeting("demo-01")).value();
  EXPECT_EQ(first.title, "Q3 Regolith Wheat Procurement");
  EXPECT_EQ(first.status, "done");
  EXPECT_EQ(first.app_name, "Zoom");
  EXPECT_EQ(first.app_bundle_id, "us.zoom.Zoom");
  EXPECT_EQ(first.window_title, "Zoom Meeting");
  EXPECT_EQ(first.summary_source, "anthropic-claude-haiku-4-5");
  EXPECT_EQ(first.mic_path, (audio_ / "demo-01.mic.opus").string());
  EXPECT_EQ(first.ended_at, first.started_at + 101);
  EXPECT_FALSE(first.window_path);
  const auto start = utc(first.started_at);
  const auto week_ago = utc(std::time(nullptr) - 7 * 86400);
  EXPECT_EQ(std::tie(start.tm_year, start.tm_yday, start.tm_hour, start.tm_min, start.tm_sec),
            std::make_tuple(week_ago.tm_year, week_ago.tm_yday, 11, 30, 0));
  const auto folder = std::ranges::find(folders, first.folder_id, [](const auto& f) { return std::optional(f.id); });
  ASSERT_NE(folder, folders.end());
  EXPECT_EQ(folder->name, "Procurement");
  std::vector<std::string> tag_names;
  for (const auto& tag : ok(db.list_tags_for_meeting("demo-01"))) tag_names.push_back(tag.name);
  EXPECT_EQ(tag_names, (std::vector<std::string>{"budget", "harvest-2042"}));
  const auto segments = ok(db.list_segments("demo-01"));
  ASSERT_EQ(segments.size(), 16U);
  EXPECT_EQ(std::tie(segments[0].start_ms, segments[0].end_ms, segments[1].start_ms, segments[1].end_ms),
            std::make_tuple(800, 8860, 9140, 11800));
  EXPECT_EQ(segments[15].speaker, "Speaker 2");
  EXPECT_EQ(segments[15].text, "Perfect. And nice work spotting the freight thing.");
  const auto points = ok(db.list_action_points("demo-01"));
  ASSERT_EQ(points.size(), 3U);
  EXPECT_EQ(std::tie(points[1].assignee, points[1].done), std::make_tuple(std::optional<std::string>("Priya"), true));
  EXPECT_FALSE(points[0].done);
  const auto suggestions = ok(db.list_speaker_suggestions("demo-01", true));
  ASSERT_EQ(suggestions.size(), 2U);
  EXPECT_EQ(std::tie(suggestions[0].old_label, suggestions[0].suggested_name, suggestions[0].confidence),
            std::make_tuple("Speaker 1", "Priya", 0.92));
  EXPECT_EQ(suggestions[1].suggested_name, "Me");
  for (const auto& record : seed_records().subspan(1))
    EXPECT_TRUE(ok(db.list_speaker_suggestions(record.key, false)).empty()) << record.key;

  // Yesterday at 08:30.
  const auto standup = utc(ok(db.get_meeting("demo-03")).value().started_at);
  const auto yesterday = utc(std::time(nullptr) - 86400);
  EXPECT_EQ(std::tie(standup.tm_year, standup.tm_yday, standup.tm_hour, standup.tm_min),
            std::make_tuple(yesterday.tm_year, yesterday.tm_yday, 8, 30));

  // The tracks as the player reads them: 1624000 samples at 16 kHz, the microphone silent throughout.
  const auto mic = ok(audio::decode_opus_i16(audio_ / "demo-01.mic.opus"));
  const auto sys = ok(audio::decode_opus_i16(audio_ / "demo-01.sys.opus"));
  EXPECT_EQ(mic.samples.size(), 1624000U * 3);
  EXPECT_EQ(sys.samples.size(), 1624000U * 3);
  EXPECT_LT(peak(mic.samples), 0.001F);
  EXPECT_GT(peak(sys.samples), 0.05F);

  // What the user changed stays, and no file is written again.
  ok(db.rename_meeting("demo-02", "My own title"));
  const auto times = track_times();
  ok(seed());
  EXPECT_EQ(ok(db.get_meeting("demo-02")).value().title, "My own title");
  EXPECT_EQ(ok(db.count_meetings()), 30);
  EXPECT_EQ(track_times(), times);
}

// The user's changes stay from one launch to the next; only leaving demo mode gives a fresh library.
TEST_F(DemoSeedTest, ChangesStayUntilTheDemoLibraryIsForgotten) {
  ok(seed());
  {
    auto db = open();
    ok(db.rename_meeting("demo-05", "Renamed"));
    ASSERT_TRUE(ok(db.delete_meeting("demo-07")));
  }
  test::write_file(audio_ / "imported.mic.opus", "an imported track");
  ok(seed());
  {
    auto db = open();
    EXPECT_EQ(ok(db.count_meetings()), 29);
    EXPECT_EQ(ok(db.get_meeting("demo-05")).value().title, "Renamed");
  }
  EXPECT_TRUE(fs::exists(audio_ / "imported.mic.opus"));

  test::write_file(video_ / "demo-08.window.mp4", "video");
  ok(forget_demo_library(database_, audio_));
  EXPECT_FALSE(fs::exists(database_));
  EXPECT_FALSE(fs::exists(audio_));
  EXPECT_TRUE(fs::exists(video_ / "demo-08.window.mp4")) << "placed videos are the user's";
  fs::create_directories(audio_);
  ok(seed());
  auto db = open();
  EXPECT_EQ(ok(db.count_meetings()), 30);
  EXPECT_EQ(ok(db.get_meeting("demo-05")).value().title, "Water Allocation — Valles Marineris Aquifer");
  EXPECT_EQ(ok(db.list_folders()).size(), 5U);
  EXPECT_FALSE(fs::exists(audio_ / "imported.mic.opus"));
}

// A library seeded before the mark existed is complete and kept; one missing a track is seeded again.
TEST_F(DemoSeedTest, AnUnmarkedLibraryIsKeptOnlyWhenComplete) {
  ok(seed());
  fs::remove(dir_ / "demo" / "seeded");
  {
    auto db = open();
    ok(db.rename_meeting("demo-05", "Renamed"));
  }
  ok(seed());
  EXPECT_EQ(ok(open().get_meeting("demo-05")).value().title, "Renamed");

  fs::remove(dir_ / "demo" / "seeded");
  fs::remove(audio_ / "demo-12.sys.opus");
  ok(seed());
  EXPECT_TRUE(fs::exists(audio_ / "demo-12.sys.opus"));
  auto db = open();
  EXPECT_EQ(ok(db.get_meeting("demo-05")).value().title, "Water Allocation — Valles Marineris Aquifer");
  EXPECT_EQ(ok(db.count_segments()), 287);
}

TEST_F(DemoSeedTest, PlacedWindowVideosAreLinkedWhetherOrNotTheLibraryIsRebuilt) {
  test::write_file(video_ / "demo-07.window.mp4", "video");
  ok(seed());
  auto db = open();
  EXPECT_EQ(ok(db.get_meeting("demo-07")).value().window_path, (video_ / "demo-07.window.mp4").string());

  test::write_file(video_ / "demo-08.window.mp4", "video");
  test::write_file(video_ / "demo-09.window.mov", "not a demo video name");
  const auto times = track_times();
  ok(seed());
  EXPECT_EQ(track_times(), times);
  EXPECT_EQ(ok(db.get_meeting("demo-08")).value().window_path, (video_ / "demo-08.window.mp4").string());
  EXPECT_FALSE(ok(db.get_meeting("demo-09")).value().window_path);
}

TEST_F(DemoSeedTest, FailedSeedingKeepsWhatWasSeededAndTheNextRunStartsOver) {
  fs::remove_all(audio_);
  const auto failed = seed();
  ASSERT_FALSE(failed);
  EXPECT_NE(error_text(failed).find("demo-01.mic.opus"), std::string::npos) << error_text(failed);
  auto db = open();
  EXPECT_EQ(ok(db.count_meetings()), 1);

  fs::create_directories(audio_);
  ok(seed());
  EXPECT_EQ(ok(db.count_meetings()), 30);
  EXPECT_EQ(ok(db.list_folders()).size(), 5U);
}

TEST_F(DemoSeedTest, UnopenableDatabaseIsReported) {
  fs::create_directories(database_);
  EXPECT_FALSE(seed());
}

}  // namespace
}  // namespace minutari::demo
