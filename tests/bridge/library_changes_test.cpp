// Calls that change the library through the wrappers: deletion, suggestions, import, the microphone.
#include "minutari_core.hpp"

#include "core/paths.hpp"
#include "tests/bridge/live_handles.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/opus_track.hpp"
#include "tests/support/store_fixture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;

class LibraryChangesTest : public LiveHandlesTest {
 protected:
  void add_meeting(const std::string& id, std::string_view status = "done") {
    const auto audio = library_.audio_dir();
    ok(library_.database().insert_meeting(id, 1'700'000'000, (audio / (id + ".mic.opus")).string(),
                                          (audio / (id + ".sys.opus")).string(), status));
  }
  db::Db& db() { return library_.database(); }

  LibraryHome library_;
};

std::string message_of(const ffi::CoreResult& result) { return result.message().toString(); }

TEST_F(LibraryChangesTest, DeletingAMeetingRemovesEveryFileDerivedFromItsTracks) {
  add_meeting("m1");
  const auto audio = library_.audio_dir();
  const auto cache = paths::audio_cache_dir().value();
  ok(db().set_meeting_window_path("m1", (audio / "m1.window.mp4").string()));
  const std::vector<fs::path> files = {audio / "m1.mic.opus",       audio / "m1.sys.opus",   audio / "m1.mic.clean.opus",
                                       audio / "m1.window.mp4",     cache / "m1.mic.wav",    cache / "m1.sys.wav",
                                       cache / "m1.mic.peaks",      cache / "m1.sys.peaks",  cache / "m1.mic.clean.wav"};
  for (const auto& file : files) write_file(file, "x");
  write_file(audio / "other.mic.opus", "x");

  EXPECT_TRUE(ffi::library_delete_meeting("m1").ok());
  for (const auto& file : files) EXPECT_FALSE(fs::exists(file)) << file;
  EXPECT_TRUE(fs::exists(audio / "other.mic.opus"));
  EXPECT_FALSE(ffi::library_get_meeting("m1"));
  EXPECT_TRUE(ffi::library_delete_meeting("no such meeting").ok());
}

TEST_F(LibraryChangesTest, DeletingFailedMeetingsCountsThem) {
  EXPECT_EQ(message_of(ffi::library_delete_failed_meetings()), "0");
  add_meeting("a", "failed");
  add_meeting("b", "failed");
  add_meeting("c", "done");
  EXPECT_EQ(message_of(ffi::library_delete_failed_meetings()), "2");
  EXPECT_EQ(ffi::library_list_meetings(-1).len(), 1);
}

TEST_F(LibraryChangesTest, AcceptingASpeakerSuggestionRenamesOnceInItsMeetingOnly) {
  add_meeting("m1");
  add_meeting("m2");
  ok(db().replace_transcript("m1", std::vector<db::NewSegment>{{0, 1, "Speaker 1", "a"}, {1, 2, "speaker 1", "b"}}));
  ok(db().replace_transcript("m2", std::vector<db::NewSegment>{{0, 1, "Speaker 1", "c"}}));
  ok(db().replace_speaker_suggestions("m1", std::vector<db::NewSpeakerSuggestion>{{"Speaker 1", "Ada", 0.9, ""}}));
  const int64_t id = ffi::library_list_speaker_suggestions("m1")[0].id();

  EXPECT_TRUE(ffi::library_accept_speaker_suggestion(id).ok());
  auto segments = ffi::library_list_segments("m1");
  EXPECT_EQ(segments[0].speaker().toString(), "Ada");
  EXPECT_EQ(segments[1].speaker().toString(), "speaker 1");
  EXPECT_EQ(ffi::library_list_segments("m2")[0].speaker().toString(), "Speaker 1");
  EXPECT_EQ(ffi::library_list_speaker_suggestions("m1").len(), 0);

  ok(db().rename_speaker("m1", "Ada", "Speaker 1"));
  EXPECT_TRUE(ffi::library_accept_speaker_suggestion(id).ok());
  EXPECT_EQ(ffi::library_list_segments("m1")[0].speaker().toString(), "Speaker 1");

  EXPECT_EQ(message_of(ffi::library_accept_speaker_suggestion(id + 100)),
            "suggestion " + std::to_string(id + 100) + " not found");
  EXPECT_TRUE(ffi::library_dismiss_speaker_suggestion(id + 100).ok());
}

TEST_F(LibraryChangesTest, AcceptingCategorySuggestionsCreatesFoldersAndReusesTags) {
  add_meeting("m1");
  ok(db().create_folder("Projects", std::nullopt));
  const int64_t tag = ok(db().upsert_tag("Budget"));
  ok(db().replace_category_suggestions("m1", std::vector<db::NewCategorySuggestion>{{"folder", 0, "Projects", 0.9},
                                                                                     {"tag", 0, "Budget", 0.8},
                                                                                     {"Tag\n\"x\"", 0, "Odd", 0.5}}));
  auto suggestions = ffi::library_list_category_suggestions("m1");
  ASSERT_EQ(suggestions.len(), 3);
  std::vector<std::string> kinds;
  for (auto suggestion : suggestions) kinds.push_back(suggestion.kind().toString());
  EXPECT_EQ(kinds, (std::vector<std::string>{"tag", "folder", "Tag\n\"x\""}));

  for (auto suggestion : suggestions) {
    auto accepted = ffi::library_accept_category_suggestion(suggestion.id());
    if (suggestion.kind().toString().starts_with("Tag")) {
      EXPECT_EQ(message_of(accepted), R"(unknown category suggestion kind "Tag\n\"x\"")");
    } else {
      EXPECT_TRUE(accepted.ok()) << message_of(accepted);
    }
  }
  EXPECT_EQ(ffi::library_list_folders().len(), 2);
  auto tags = ffi::library_list_tags_for_meeting("m1");
  ASSERT_EQ(tags.len(), 1);
  EXPECT_EQ(tags[0].id(), tag);
  auto pending = ffi::library_list_category_suggestions("m1");
  ASSERT_EQ(pending.len(), 1);
  EXPECT_EQ(pending[0].target_name().toString(), "Odd");
}

TEST_F(LibraryChangesTest, ImportRegistersAFinishedMeetingFromTheGivenFiles) {
  TempDir media;
  write_wav_i16(media / "call.wav", 48000, 1, tone_i16(48000, 1, 440, 0.3));
  write_file(media / "call.mp4", "not really a video");

  auto imported = ffi::import_recording((media / "call.wav").string(), (media / "call.mp4").string(),
                                        "  Weekly sync  ", 1'700'000'000, -5);
  ASSERT_TRUE(imported.ok()) << message_of(imported);
  const std::string id = message_of(imported);
  EXPECT_EQ(id.size(), 36U);
  const auto row = library_.meeting(id);
  EXPECT_EQ(row.title, "Weekly sync");
  EXPECT_EQ(row.ended_at, row.started_at);
  EXPECT_EQ(row.app_name, "Imported");
  EXPECT_EQ(row.app_bundle_id, "");
  EXPECT_EQ(row.status, "done");
  EXPECT_EQ(row.window_path, (library_.audio_dir() / (id + ".window.mp4")).string());
  EXPECT_TRUE(fs::exists(row.mic_path));
  EXPECT_TRUE(fs::exists(row.sys_path));
  EXPECT_TRUE(ffi::meeting_can_export_mp4(id));

  auto without_video = ffi::import_recording((media / "call.wav").string(), "   ", "   ", 1'700'000'000, 60);
  ASSERT_TRUE(without_video.ok()) << message_of(without_video);
  const auto plain = library_.meeting(message_of(without_video));
  EXPECT_EQ(plain.window_path, std::nullopt);
  EXPECT_EQ(plain.title, std::nullopt);
  EXPECT_EQ(*plain.ended_at, plain.started_at + 60);
  EXPECT_FALSE(ffi::meeting_can_export_mp4(plain.id));
  EXPECT_FALSE(ffi::meeting_can_export_mp4("no such meeting"));
  fs::remove(*row.window_path);
  EXPECT_FALSE(ffi::meeting_can_export_mp4(id));
}

// The tracks the core has just written are measured then: a list after a saved recording, an imported
// recording or an imported bundle opens none of them. Their stored times say half an hour; the tracks play 3 s.
TEST_F(LibraryChangesTest, ASavedOrImportedMeetingKeepsTheLengthItsTracksPlay) {
  TempDir media;
  write_wav_i16(media / "call.wav", 48000, 1, tone_i16(3 * 48000, 1, 440, 0.3));
  auto imported = ffi::import_recording((media / "call.wav").string(), "", "", 1'700'000'000, 1800);
  ASSERT_TRUE(imported.ok()) << message_of(imported);

  const std::string recorded = "22222222-0000-4000-8000-000000000002";
  add_meeting(recorded, "finalizing");
  ok(db().update_meeting_end(recorded, 1'700'001'800, "finalizing"));
  const fs::path mic = library_.audio_dir() / "recorded.mic.opus", sys = library_.audio_dir() / "recorded.sys.opus";
  write_tone_track(mic, 2 * 48000);
  write_tone_track(sys, 3 * 48000);
  auto saved = ffi::recording_finalize_meeting(recorded, mic.string(), sys.string(), false);
  ASSERT_TRUE(saved.ok()) << saved.message().toString();

  auto bundled = ffi::export_meetings_bundle(message_of(imported), (media / "one.zip").string());
  ASSERT_TRUE(bundled.ok()) << message_of(bundled);
  auto unbundled = ffi::import_meetings_bundle((media / "one.zip").string());
  ASSERT_TRUE(unbundled.ok()) << message_of(unbundled);

  std::map<std::string, int64_t> lengths;
  for (const auto& length : ok(db().stored_lengths(std::nullopt))) lengths[length.meeting_id] = length.length_secs;
  std::map<std::string, int64_t> expected;
  for (const auto& meeting : ok(db().list_recent_meetings(-1))) expected[meeting.id] = 3;
  EXPECT_EQ(expected.size(), 3u);
  EXPECT_EQ(lengths, expected);
}

TEST_F(LibraryChangesTest, AFailedImportLeavesNeitherFilesNorARow) {
  TempDir media;
  write_wav_i16(media / "cd.wav", 44100, 2, tone_i16(44100, 2, 440, 0.3));
  const auto before = std::distance(fs::directory_iterator(library_.audio_dir()), fs::directory_iterator());

  auto imported = ffi::import_recording((media / "cd.wav").string(), "", "CD", 1'700'000'000, 1);
  EXPECT_FALSE(imported.ok());
  EXPECT_EQ(message_of(imported).rfind("encode imported audio " + (media / "cd.wav").string() + ": ", 0), 0U)
      << message_of(imported);
  EXPECT_EQ(std::distance(fs::directory_iterator(library_.audio_dir()), fs::directory_iterator()), before);
  EXPECT_EQ(ffi::library_list_meetings(-1).len(), 0);
}

TEST_F(LibraryChangesTest, VideoNamesReportHowManySpeakersWereRenamed) {
  add_meeting("m1");
  auto refused = ffi::library_video_attribute_speakers("m1", R"({"t": 1})");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(message_of(refused).rfind("parse video frame samples: ", 0), 0U) << message_of(refused);
  auto applied = ffi::library_video_attribute_speakers("m1", "[]");
  EXPECT_TRUE(applied.ok()) << message_of(applied);
  EXPECT_EQ(message_of(applied), "0");
}

TEST_F(LibraryChangesTest, EnabledDetectionIdsFollowTheSwitches) {
  auto apps = ffi::detection_list_apps();
  ASSERT_GT(apps.len(), 1);
  const std::string first = apps[0].bundle_id().toString();
  const auto enabled_before = ffi::detection_enabled_bundle_ids().len();
  EXPECT_TRUE(ffi::detection_set_enabled(first, !apps[0].enabled()).ok());
  EXPECT_NE(ffi::detection_enabled_bundle_ids().len(), enabled_before);
  EXPECT_TRUE(ffi::detection_set_enabled("not.on.the.list", true).ok());
  EXPECT_FALSE(ffi::detection_lookup_app("not.on.the.list"));
}

TEST_F(LibraryChangesTest, TheStandAloneMicrophoneCaptureRunsOnceAtATime) {
  EXPECT_EQ(message_of(ffi::mic_stop()), "");
  EXPECT_FALSE(ffi::mic_path());
  auto started = ffi::mic_start();
  ASSERT_TRUE(started.ok()) << message_of(started);
  const std::string wav = message_of(started);
  EXPECT_EQ(fs::path(wav).parent_path(), library_.audio_dir());
  EXPECT_EQ(fs::path(wav).filename().string().rfind("mic-", 0), 0U);
  EXPECT_TRUE(ffi::mic_is_recording());
  EXPECT_EQ(ffi::mic_path()->toString(), wav);
  EXPECT_FALSE(ffi::mic_start().ok());
  EXPECT_EQ(message_of(ffi::mic_stop()), wav);
  EXPECT_FALSE(ffi::mic_is_recording());

  ffi::mic_select_input_device("");
  EXPECT_EQ(ffi::mic_selected_input_device().toString(), "");
  EXPECT_EQ(ffi::audio_dir_path().toString(), library_.audio_dir().string());
}

}  // namespace
}  // namespace minutari::test
