// Records and calls through the application's C++ wrappers, on a real library.
#include "minutari_core.hpp"

#include "core/paths.hpp"
#include "tests/bridge/live_handles.hpp"
#include "tests/support/env.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/store_fixture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;

class RecordsTest : public LiveHandlesTest {
 protected:
  // A meeting with its tracks in the library's audio folder.
  void add_meeting(const std::string& id, int64_t started_at, std::string_view status = "done") {
    const auto audio = library_.audio_dir();
    ok(library_.database().insert_meeting(id, started_at, (audio / (id + ".mic.opus")).string(),
                                          (audio / (id + ".sys.opus")).string(), status));
  }

  LibraryHome library_;
};

int64_t id_in(const ffi::CoreResult& result) {
  EXPECT_TRUE(result.ok()) << result.message().toString();
  return std::stoll(result.message().toString());
}

TEST_F(RecordsTest, AbsentMeetingFieldsReadAsEmptyTextsAndZero) {
  add_meeting("m1", 1'700'000'000, "recording");
  auto meeting = ffi::library_get_meeting("m1");
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->id().toString(), "m1");
  EXPECT_EQ(meeting->ended_at(), 0);
  EXPECT_EQ(meeting->duration_secs(), 0);
  for (const auto& read : {&ffi::MeetingFfiRef::title, &ffi::MeetingFfiRef::app_name, &ffi::MeetingFfiRef::app_bundle_id,
                           &ffi::MeetingFfiRef::summary, &ffi::MeetingFfiRef::summary_source,
                           &ffi::MeetingFfiRef::error, &ffi::MeetingFfiRef::window_path}) {
    EXPECT_EQ(((*meeting).*read)().toString(), "");
  }
  EXPECT_EQ(meeting->status().toString(), "recording");

  ok(library_.database().update_meeting_end("m1", 1'699'999'990, "done"));
  // An end before the start is no length: unknown.
  EXPECT_EQ(ffi::library_get_meeting("m1")->duration_secs(), -1);
  EXPECT_FALSE(ffi::library_get_meeting("no such meeting"));
}

TEST_F(RecordsTest, ComputedMeetingFieldsFollowTheFilesOnEveryRead) {
  add_meeting("m1", 1'700'000'000);
  const auto audio = library_.audio_dir();
  write_file(audio / "m1.mic.opus", std::string(100, 'm'));
  write_file(audio / "m1.sys.opus", std::string(20, 's'));
  write_file(audio / "m1.mic.clean.opus", std::string(3, 'c'));
  const auto cache = paths::audio_cache_dir().value();
  write_file(cache / "m1.mic.wav", std::string(1000, 'w'));
  write_file(cache / "m1.sys.peaks", std::string(8, 'p'));
  // The copies the player makes of the echo-cancelled microphone it plays.
  write_file(cache / "m1.mic.clean.wav", std::string(400, 'w'));
  write_file(cache / "m1.mic.clean.peaks", std::string(4, 'p'));

  auto meeting = ffi::library_get_meeting("m1");
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->playback_mic_path().toString(), (audio / "m1.mic.clean.opus").string());
  EXPECT_EQ(meeting->audio_bytes(), 123);
  EXPECT_EQ(meeting->cache_bytes(), 1412);
  EXPECT_EQ(meeting->video_bytes(), 0);

  fs::remove(audio / "m1.mic.clean.opus");
  write_file(audio / "m1.sys.opus", std::string(50, 's'));
  EXPECT_EQ(meeting->playback_mic_path().toString(), (audio / "m1.mic.opus").string());
  EXPECT_EQ(meeting->audio_bytes(), 150);
}

TEST_F(RecordsTest, ListsComeInOrderAndWalkByIndexOrIteration) {
  add_meeting("old", 1'600'000'000);
  add_meeting("new", 1'700'000'000, "failed");
  auto meetings = ffi::library_list_meetings(-1);
  ASSERT_EQ(meetings.len(), 2);
  std::vector<std::string> ids;
  for (auto meeting : meetings) ids.push_back(meeting.id().toString());
  EXPECT_EQ(ids, (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(meetings[1].id().toString(), "old");
  EXPECT_FALSE(meetings.get(2));
  EXPECT_FALSE(meetings.get(-1));
  EXPECT_EQ(ffi::library_list_meetings(0).len(), 0);
  EXPECT_EQ(ffi::library_failed_count(), 1);

  auto popped = meetings.pop();
  ASSERT_TRUE(popped);
  EXPECT_EQ(popped->id().toString(), "old");
  meetings.push(std::move(*popped));
  EXPECT_FALSE(popped->isOwned());
  EXPECT_EQ(meetings.len(), 2);
}

TEST_F(RecordsTest, BookmarksWithoutOptionalValuesReadTheirNoneValues) {
  add_meeting("m1", 1'700'000'000);
  const int64_t id = id_in(ffi::library_add_bookmark("m1", -1, 4200, -1, -1, "", "  a quote  ", 0));
  auto bookmarks = ffi::library_list_bookmarks(-2, 7);
  ASSERT_EQ(bookmarks.len(), 1);
  auto bookmark = bookmarks[0];
  EXPECT_EQ(bookmark.id(), id);
  EXPECT_EQ(bookmark.segment_id(), -1);
  EXPECT_EQ(bookmark.char_start(), -1);
  EXPECT_EQ(bookmark.char_end(), -1);
  EXPECT_EQ(bookmark.folder_id(), 0);
  EXPECT_EQ(bookmark.speaker().toString(), "");
  EXPECT_EQ(bookmark.note().toString(), "");
  EXPECT_EQ(bookmark.meeting_title().toString(), "");
  EXPECT_EQ(bookmark.quote().toString(), "a quote");
  EXPECT_EQ(bookmark.start_ms(), 4200);

  EXPECT_EQ(ffi::library_add_bookmark("m1", 1, 0, 0, 1, "A", "   ", 0).message().toString(), "empty bookmark quote");
}

TEST_F(RecordsTest, FoldersAndCountsWriteNoFolderAsZero) {
  add_meeting("unfiled", 1'700'000'000);
  for (int64_t parent : {0, -5}) id_in(ffi::library_create_folder("Top " + std::to_string(parent), parent));
  auto folders = ffi::library_list_folders();
  ASSERT_EQ(folders.len(), 2);
  for (auto folder : folders) EXPECT_EQ(folder.parent_id(), 0);
  auto counts = ffi::library_folder_counts();
  ASSERT_EQ(counts.len(), 1);
  EXPECT_EQ(counts[0].folder_id(), 0);
  EXPECT_EQ(counts[0].count(), 1);
}

TEST_F(RecordsTest, MultiByteTextsCrossWithTheirBytes) {
  const std::string name = "Grüße 東京 🎙";
  const int64_t id = id_in(ffi::library_create_folder(name, 0));
  auto folders = ffi::library_list_folders();
  ASSERT_EQ(folders.len(), 1);
  EXPECT_EQ(folders[0].id(), id);
  EXPECT_EQ(folders[0].name().toString(), name);
  EXPECT_EQ(folders[0].name().len(), name.size());
}

TEST_F(RecordsTest, AHandedOverTextIsNoLongerOwnedByTheCaller) {
  auto name = ffi::CoreString::fromUtf8("Projects");
  ASSERT_TRUE(name.isOwned());
  id_in(ffi::library_create_folder(std::move(name), 0));
  EXPECT_FALSE(name.isOwned());
}

TEST_F(RecordsTest, SuggestionsSearchHitsAndSettingsReadAsStored) {
  add_meeting("m1", 1'700'000'000);
  auto& db = library_.database();
  ok(db.replace_speaker_suggestions("m1", std::vector<db::NewSpeakerSuggestion>{{"Speaker 1", "Ada", 0.1, "said hi"},
                                                                                 {"Speaker 2", "Bob", 0.5, ""}}));
  auto suggestions = ffi::library_list_speaker_suggestions("m1");
  ASSERT_EQ(suggestions.len(), 2);
  EXPECT_EQ(suggestions[0].confidence(), 0.1F);
  EXPECT_EQ(suggestions[0].evidence().toString(), "said hi");
  EXPECT_EQ(suggestions[1].evidence().toString(), "");

  ok(db.replace_transcript("m1", std::vector<db::NewSegment>{{0, 1000, "Ada", "hello"}, {1000, 2000, "Adam", "hi"}}));
  auto hits = ffi::library_search_meetings("ada", -1);
  ASSERT_EQ(hits.len(), 1);
  EXPECT_EQ(hits[0].matched_speakers().toString(), "Ada,Adam");
  EXPECT_EQ(hits[0].id().toString(), "m1");
  EXPECT_FALSE(hits[0].matched_title());

  auto settings = ffi::settings_get();
  EXPECT_FALSE(settings.has_openai_key());
  EXPECT_TRUE(ffi::settings_set_api_key("openai", "sk-test").ok());
  EXPECT_TRUE(settings.has_openai_key());
  EXPECT_TRUE(ffi::settings_set_api_key("openai", "").ok());
  EXPECT_FALSE(settings.has_openai_key());
}

TEST_F(RecordsTest, CodesOutOfRangeAreClamped) {
  ASSERT_TRUE(ffi::settings_set_onboarding_complete(true).ok());
  ASSERT_TRUE(ffi::settings_set(9, "claude", "gpt", 4, 2, "whisper-1", 7, 7, "http://127.0.0.1:1234/v1", "", 9,
                                "", "", "")
                  .ok());
  auto settings = ffi::settings_get();
  EXPECT_EQ(settings.summary_backend(), 0);
  EXPECT_EQ(settings.whisper_model(), 0);
  EXPECT_EQ(settings.transcription_backend(), 0);
  EXPECT_EQ(settings.diarization_backend(), 0);
  EXPECT_EQ(settings.qwen_model(), 1);
  EXPECT_EQ(settings.diarization_model(), 0);
  EXPECT_TRUE(ffi::settings_onboarding_complete());

  ASSERT_TRUE(ffi::settings_set(4, "", "", 3, 1, "", 1, 6, "", "", 4, "", "", "").ok());
  settings = ffi::settings_get();
  EXPECT_EQ(settings.summary_backend(), 4);
  EXPECT_EQ(settings.whisper_model(), 3);
  EXPECT_EQ(settings.transcription_backend(), 1);
  EXPECT_EQ(settings.qwen_model(), 6);

  EXPECT_EQ(ffi::whisper_variant_required_ram_bytes(9), ffi::whisper_variant_required_ram_bytes(0));
  EXPECT_EQ(ffi::whisper_variant_required_ram_bytes(3), 5'000'000'000);
  EXPECT_EQ(ffi::whisper_variant_status(4), ffi::whisper_variant_status(0));

  add_meeting("m1", 1'700'000'000);
  const int64_t first = id_in(ffi::library_add_bookmark("m1", -1, 0, -1, -1, "", "b first", 0));
  const int64_t second = id_in(ffi::library_add_bookmark("m1", -1, 0, -1, -1, "", "a second", 0));
  for (int64_t sort : {-1, 0, 7}) {
    auto bookmarks = ffi::library_list_bookmarks(-1, sort);
    ASSERT_EQ(bookmarks.len(), 2);
    EXPECT_EQ(bookmarks[0].id(), second) << sort;
    EXPECT_EQ(bookmarks[1].id(), first) << sort;
  }
}

TEST_F(RecordsTest, LastRecordingErrorIsSetByAFailureAndClearedByASuccess) {
  EXPECT_FALSE(ffi::recording_snapshot());
  EXPECT_EQ(ffi::recording_last_error().toString(), "");
  EXPECT_FALSE(ffi::recording_finish());
  EXPECT_EQ(ffi::recording_last_error().toString(), "no recording");

  auto started = ffi::recording_start();
  ASSERT_TRUE(started) << ffi::recording_last_error().toString();
  EXPECT_EQ(ffi::recording_last_error().toString(), "");
  auto snapshot = ffi::recording_snapshot();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->id().toString(), started->id().toString());
  EXPECT_EQ(snapshot->status(), 1);

  EXPECT_FALSE(ffi::recording_start());
  EXPECT_EQ(ffi::recording_last_error().toString().rfind("recording already in progress: status=", 0), 0U);
  ffi::recording_mark_failed("gave up");
  EXPECT_EQ(ffi::recording_snapshot()->status(), 6);
  EXPECT_EQ(ffi::recording_snapshot()->error_message().toString(), "gave up");
}

TEST_F(RecordsTest, AReleasedHandleFreedAgainIsRefused) {
  add_meeting("m1", 1'700'000'000);
  auto meeting = ffi::library_get_meeting("m1");
  ASSERT_TRUE(meeting);
  ::MeetingFfi* handle = meeting->release();
  EXPECT_FALSE(meeting->isOwned());
  ::MeetingFfi_free(handle);
  ::testing::internal::CaptureStderr();
  ::MeetingFfi_free(handle);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("MeetingFfi_free: not a live handle"), std::string::npos);
}

// Recording paths keep the file system's bytes; the records read them as UTF-8 with U+FFFD.
TEST(RecordingPaths, BytesThatAreNotUtf8ReadAsReplacementCharacters) {
  TempDir dir;
  const auto home = dir / "lib\xFFrary";
  ScopedEnv xdg("XDG_DATA_HOME", home.string());
  {
    auto started = ffi::recording_start();
    ASSERT_TRUE(started) << ffi::recording_last_error().toString();
    const std::string path = started->mic_path().toString();
    EXPECT_NE(path.find("lib\uFFFDrary"), std::string::npos) << path;
  }
  EXPECT_EQ(bridge::live_handle_count(), 0U);
}

// Without a database, changing calls say so and reads are empty.
TEST(WithoutDatabase, CallsAnswerDbUnavailableOrNothing) {
  TempDir dir;
  write_file(dir / "not a folder");
  ScopedEnv xdg("XDG_DATA_HOME", (dir / "not a folder" / "data").string());
  {
    auto created = ffi::library_create_folder("Projects", 0);
    EXPECT_FALSE(created.ok());
    EXPECT_EQ(created.message().toString(), "db unavailable");
    EXPECT_EQ(ffi::library_list_meetings(-1).len(), 0);
    EXPECT_EQ(ffi::library_failed_count(), 0);
    EXPECT_EQ(ffi::library_total_bookmark_count(), 0);
    EXPECT_FALSE(ffi::library_get_meeting("m1"));
    EXPECT_FALSE(ffi::detection_lookup_app("us.zoom.Zoom"));
    EXPECT_EQ(ffi::library_meeting_participants("m1").toString(), "");
    EXPECT_EQ(ffi::library_disk_usage().call_count(), 0);
  }
  EXPECT_EQ(bridge::live_handle_count(), 0U);
}

}  // namespace
}  // namespace minutari::test
