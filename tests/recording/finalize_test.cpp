#include "core/recording/finalize.hpp"

#include "core/log.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/file_names.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/unwritable_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>

namespace minutari::recording {
namespace {

namespace fs = std::filesystem;
using test::sorted_file_names;
using test::write_file;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string content_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double probed_seconds(const fs::path& file) {
  const auto probe = test::ffprobe(file);
  if (probe.is_null()) return -1;
  return std::stod(probe["format"]["duration"].get<std::string>());
}

TEST(ConvertTrack, MissingWavBecomesOneSecondOfSilenceBesideIt) {
  log::init_logging();
  test::TempDir dir;
  const auto wav = dir / "m.sys.wav";
  test::CapturedStdout log;
  const auto opus = recording_convert_opus_track(wav.string());
  ASSERT_TRUE(opus) << opus.error().text();
  EXPECT_EQ(*opus, (dir / "m.sys.opus").string());

  const auto probe = test::ffprobe(*opus);
  ASSERT_FALSE(probe.is_null());
  EXPECT_EQ(probe["streams"][0]["codec_name"], "opus");
  EXPECT_EQ(probe["streams"][0]["channels"], 1);
  EXPECT_EQ(probe["streams"][0]["sample_rate"], "48000");
  EXPECT_NEAR(probed_seconds(*opus), 1.0, 0.1);
  EXPECT_THAT(log.text(),
              HasSubstr("convert_opus_track: source WAV missing (" + wav.string() + "), writing silent track"));
}

TEST(ConvertTrack, WavAtAnotherRateIsRefusedAndWritesNothing) {
  test::TempDir dir;
  const auto wav = dir / "m.mic.wav";
  test::write_wav_i16(wav, 44100, 1, test::tone_i16(4410, 1, 440, 0.5, 44100));
  const auto opus = recording_convert_opus_track(wav.string());
  ASSERT_FALSE(opus);
  EXPECT_EQ(opus.error().text(), "wav_to_opus: expected 48000 Hz, got 44100 Hz at " + wav.string());
  EXPECT_THAT(sorted_file_names(dir.path()), ElementsAre("m.mic.wav"));
}

// Meetings started at 09:30 local time on 14 March 2025, with converted tracks in folders of their own.
class Finalize : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { log::init_logging(); }

  static int64_t started_at() {
    std::tm local{};
    local.tm_year = 2025 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 9;
    local.tm_min = 30;
    local.tm_isdst = -1;
    return std::mktime(&local);
  }

  // A "finalizing" meeting whose two tracks exist in `folder`, each holding its own name.
  std::string meeting_with_tracks(const fs::path& folder, std::optional<std::string> window_title = std::nullopt,
                                  std::optional<std::string> app_name = std::nullopt) {
    const std::string id = "meeting-" + std::to_string(++meetings_);
    fs::create_directories(folder);
    write_file(folder / (id + ".mic.opus"), "mic of " + id);
    write_file(folder / (id + ".sys.opus"), "sys of " + id);
    db::MeetingRow row{.id = id,
                       .started_at = started_at(),
                       .app_name = app_name,
                       .mic_path = (folder / (id + ".mic.opus")).string(),
                       .sys_path = (folder / (id + ".sys.opus")).string(),
                       .status = "finalizing",
                       .window_title = window_title};
    EXPECT_TRUE(library.database().insert_full_meeting(row));
    return id;
  }

  FinalTracks finalize(const std::string& id, const fs::path& mic_folder, const fs::path& sys_folder) {
    auto tracks = recording_finalize_meeting(id, (mic_folder / (id + ".mic.opus")).string(),
                                             (sys_folder / (id + ".sys.opus")).string(), AfterSaving::nothing);
    EXPECT_TRUE(tracks) << tracks.error().text();
    return tracks.value_or(FinalTracks{});
  }

  void expect_done_at(const std::string& id, const FinalTracks& tracks) {
    const auto row = library.meeting(id);
    EXPECT_EQ(row.status, "done");
    EXPECT_EQ(row.mic_path, tracks.mic);
    EXPECT_EQ(row.sys_path, tracks.sys);
    EXPECT_EQ(content_of(tracks.mic), "mic of " + id);
    EXPECT_EQ(content_of(tracks.sys), "sys of " + id);
  }

  test::LibraryHome library;
  int meetings_ = 0;
};

struct NamingCase {
  std::string label;
  std::optional<std::string> window_title;
  std::optional<std::string> app_name;
  std::string base;
};

TEST_F(Finalize, NamesTracksAfterWindowTitleElseApplication) {
  const std::vector<NamingCase> cases{
      {"title", "Weekly sync", "Zoom", "20250314_0930_Weekly sync"},
      {"blank title", "  \t ", "Zoom", "20250314_0930_Zoom"},
      {"neither", std::nullopt, std::nullopt, "20250314_0930"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::TempDir folder;
    const auto id = meeting_with_tracks(folder.path(), c.window_title, c.app_name);
    test::CapturedStdout log;
    const auto tracks = finalize(id, folder.path(), folder.path());
    EXPECT_EQ(tracks,
              (FinalTracks{(folder / (c.base + ".mic.opus")).string(), (folder / (c.base + ".sys.opus")).string()}));
    EXPECT_THAT(sorted_file_names(folder.path()), ElementsAre(c.base + ".mic.opus", c.base + ".sys.opus"));
    expect_done_at(id, tracks);
    EXPECT_THAT(log.text(), HasSubstr("named recording files: " + c.base + ".{mic,sys}.opus"));
    EXPECT_THAT(log.text(), HasSubstr("recording done: id=" + id));
  }
}

TEST_F(Finalize, BaseAvoidsEveryTrackFileOfOtherMeetings) {
  test::TempDir folder;
  const auto first = meeting_with_tracks(folder.path(), "Standup");
  const auto first_tracks = finalize(first, folder.path(), folder.path());
  // Another meeting left only its window video under the next base.
  write_file(folder / "20250314_0930_Standup (2).window.mp4", "video");

  const auto second = meeting_with_tracks(folder.path(), "Standup");
  const auto tracks = finalize(second, folder.path(), folder.path());
  EXPECT_EQ(tracks.mic, (folder / "20250314_0930_Standup (3).mic.opus").string());
  EXPECT_EQ(tracks.sys, (folder / "20250314_0930_Standup (3).sys.opus").string());
  expect_done_at(first, first_tracks);
  expect_done_at(second, tracks);
  EXPECT_EQ(content_of(folder / "20250314_0930_Standup (2).window.mp4"), "video");
}

TEST_F(Finalize, SystemTrackMovesIntoTheMicrophoneTracksFolder) {
  test::TempDir mic_folder, sys_folder;
  const auto id = meeting_with_tracks(mic_folder.path());
  fs::rename(mic_folder / (id + ".sys.opus"), sys_folder / (id + ".sys.opus"));
  const auto tracks = finalize(id, mic_folder.path(), sys_folder.path());
  EXPECT_EQ(tracks.sys, (mic_folder / "20250314_0930.sys.opus").string());
  expect_done_at(id, tracks);
  EXPECT_TRUE(fs::is_empty(sys_folder.path()));
}

// Whichever rename fails, no track is lost and the row names both where they are.
TEST_F(Finalize, FailedRenameKeepsTheConvertedNames) {
  struct Case {
    std::string label;
    bool mic_folder_read_only;
    bool sys_elsewhere_read_only;
  };
  for (const Case& c : {Case{"read-only folder", true, false}, Case{"system track held elsewhere", false, true}}) {
    SCOPED_TRACE(c.label);
    test::TempDir mic_folder, sys_folder;
    const auto id = meeting_with_tracks(mic_folder.path(), "Review");
    fs::rename(mic_folder / (id + ".sys.opus"), sys_folder / (id + ".sys.opus"));
    const FinalTracks given{(mic_folder / (id + ".mic.opus")).string(), (sys_folder / (id + ".sys.opus")).string()};
    {
      test::UnwritableFile locked(c.mic_folder_read_only ? mic_folder.path() : sys_folder.path());
      if (!locked.active()) GTEST_SKIP() << "the file system cannot lock a folder";
      test::CapturedStdout log;
      EXPECT_EQ(finalize(id, mic_folder.path(), sys_folder.path()), given);
      EXPECT_THAT(log.text(), HasSubstr("could not name recording files 20250314_0930_Review: "));
      EXPECT_THAT(log.text(), HasSubstr("recording done: id=" + id));
    }
    expect_done_at(id, given);
    EXPECT_THAT(sorted_file_names(mic_folder.path()), ElementsAre(id + ".mic.opus"));
    EXPECT_THAT(sorted_file_names(sys_folder.path()), ElementsAre(id + ".sys.opus"));
  }
}

TEST_F(Finalize, MeetingWithoutRowKeepsItsPaths) {
  test::TempDir folder;
  write_file(folder / "ghost.mic.opus");
  const auto tracks =
      recording_finalize_meeting("ghost", (folder / "ghost.mic.opus").string(), "/elsewhere/x.sys.opus",
                                 AfterSaving::transcription);
  ASSERT_TRUE(tracks) << tracks.error().text();
  EXPECT_EQ(*tracks, (FinalTracks{(folder / "ghost.mic.opus").string(), "/elsewhere/x.sys.opus"}));
  EXPECT_THAT(sorted_file_names(folder.path()), ElementsAre("ghost.mic.opus"));
  EXPECT_EQ(library.database().count_meetings(), 0);
  EXPECT_TRUE(library.database().pending_jobs()->empty());
}

// A meeting is stored "done" together with its transcription's job: a process that ends before the
// transcription is queued leaves it to the next start. Queueing it after the save keeps that one job where
// it is.
std::vector<std::string> kept_jobs(db::Db& database) {
  std::vector<std::string> kept;
  for (const auto& job : database.pending_jobs().value_or(std::vector<db::PendingJob>{}))
    kept.push_back(job.meeting_id + " " + job.kind);
  return kept;
}

TEST_F(Finalize, SavedMeetingIsKeptWaitingForItsTranscriptionFromTheMomentItIsDone) {
  test::TempDir folder;
  const auto saved = meeting_with_tracks(folder.path());
  const auto other = meeting_with_tracks(folder / "other");
  ASSERT_TRUE(recording_finalize_meeting(saved, (folder / (saved + ".mic.opus")).string(),
                                         (folder / (saved + ".sys.opus")).string(), AfterSaving::transcription));
  EXPECT_EQ(library.meeting(saved).status, "done");
  EXPECT_THAT(kept_jobs(library.database()), ElementsAre(saved + " transcribe"));
  ASSERT_TRUE(library.database().add_pending_job(other, db::pending_kind::summary));
  ASSERT_TRUE(library.database().add_pending_job(saved, db::pending_kind::transcribe));
  EXPECT_THAT(kept_jobs(library.database()), ElementsAre(saved + " transcribe", other + " summary"));

  finalize(other, folder / "other", folder / "other");
  EXPECT_THAT(kept_jobs(library.database()), ElementsAre(saved + " transcribe", other + " summary"));
}

// The row keeps naming the converted tracks, so they must still be there under those names.
TEST_F(Finalize, StoreThatRefusesIsReportedAndTheTracksGoBack) {
  test::TempDir folder;
  const auto id = meeting_with_tracks(folder.path(), "Review");
  auto connection = db::sqlite::Connection::open((library.audio_dir().parent_path() / "db.sqlite").c_str(),
                                                 SQLITE_OPEN_READWRITE);
  ASSERT_TRUE(connection) << connection.error().text();
  ASSERT_TRUE(connection->execute(
      "CREATE TRIGGER refuse_done BEFORE UPDATE OF status ON meetings WHEN new.status = 'done' "
      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));

  const auto tracks = recording_finalize_meeting(id, (folder / (id + ".mic.opus")).string(),
                                                 (folder / (id + ".sys.opus")).string(), AfterSaving::transcription);
  ASSERT_FALSE(tracks);
  EXPECT_THAT(tracks.error().text(), HasSubstr("database or disk is full"));
  EXPECT_THAT(sorted_file_names(folder.path()), ElementsAre(id + ".mic.opus", id + ".sys.opus"));
  EXPECT_EQ(content_of(folder / (id + ".mic.opus")), "mic of " + id);
  EXPECT_EQ(library.meeting(id).status, "finalizing");
  EXPECT_THAT(kept_jobs(library.database()), ElementsAre());
}

TEST_F(Finalize, FailingAMeetingStoresTheReason) {
  test::TempDir folder;
  const auto id = meeting_with_tracks(folder.path());
  test::CapturedStdout log;
  recording_fail_meeting(id, "wav_to_opus: unsupported channel count 4");
  const auto row = library.meeting(id);
  EXPECT_EQ(row.status, "failed");
  EXPECT_EQ(row.error, "wav_to_opus: unsupported channel count 4");
  EXPECT_THAT(log.text(),
              HasSubstr("recording finalize failed: id=" + id + " wav_to_opus: unsupported channel count 4"));
}

}  // namespace
}  // namespace minutari::recording
