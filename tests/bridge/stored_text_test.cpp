// Text that is not UTF-8: refused by every call that would store it, and read with U+FFFD where a library
// written by another program holds it, whatever storage class that program gave it.
#include "minutari_core.hpp"

#include "core/db/sqlite.hpp"
#include "core/paths.hpp"
#include "tests/bridge/live_handles.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/store_fixture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace minutari::test {
namespace {

const std::string ill_formed = "Bad \x99\xfe title";
const std::string replaced = "Bad \xEF\xBF\xBD\xEF\xBF\xBD title";
const std::string meeting = "m1";

class StoredTextTest : public LiveHandlesTest {
 protected:
  StoredTextTest() {
    db::MeetingRow row{.id = meeting, .started_at = 1'700'000'000, .mic_path = "m1.mic.opus",
                       .sys_path = "m1.sys.opus", .status = "done"};
    row.title = "Kept title";
    ok(db().insert_full_meeting(row));
  }
  db::Db& db() { return library_.database(); }

  LibraryHome library_;
};

// The bytes the core handed out, as they came (not through the wrappers' own conversion).
std::string raw(const ffi::CoreStringRef& text) { return std::string(ffi::view_of(text.as_str())); }

TEST_F(StoredTextTest, EveryCallThatStoresTextRefusesTextThatIsNotUtf8AndSaysWhichArgument) {
  const int64_t folder = ok(db().create_folder("Work", std::nullopt));
  const int64_t bookmark_folder = ok(db().create_bookmark_folder("Quotes", std::nullopt));
  const int64_t bookmark = ok(db().insert_bookmark(meeting, std::nullopt, 0, std::nullopt, std::nullopt,
                                                   std::nullopt, "quote", std::nullopt));
  const int64_t action = ok(db().insert_action_point(meeting, "Send the notes", std::nullopt));
  const std::string& bad = ill_formed;
  struct Case {
    const char* argument;
    std::function<ffi::CoreResult()> call;
  };
  const std::vector<Case> cases = {
      {"title", [&] { return ffi::library_rename_meeting(meeting, bad); }},
      {"new_name", [&] { return ffi::library_rename_speaker(meeting, "Speaker 1", bad); }},
      {"name", [&] { return ffi::library_create_folder(bad, 0); }},
      {"name", [&] { return ffi::library_rename_folder(folder, bad); }},
      {"name", [&] { return ffi::library_create_bookmark_folder(bad, 0); }},
      {"name", [&] { return ffi::library_rename_bookmark_folder(bookmark_folder, bad); }},
      {"quote", [&] { return ffi::library_add_bookmark(meeting, -1, 0, -1, -1, "", bad, 0); }},
      {"speaker", [&] { return ffi::library_add_bookmark(meeting, -1, 0, -1, -1, bad, "quote", 0); }},
      {"note", [&] { return ffi::library_update_bookmark_note(bookmark, bad); }},
      {"name", [&] { return ffi::library_add_tag(meeting, bad); }},
      {"name", [&] { return ffi::library_set_speaker_color(bad, "#ff0000"); }},
      {"reminder_id", [&] { return ffi::library_action_point_set_reminder(action, bad); }},
      {"app_name", [&] { return ffi::library_set_meeting_app(meeting, "zoom", bad, "Call"); }},
      {"window_title", [&] { return ffi::library_set_meeting_app(meeting, "zoom", "Zoom", bad); }},
      {"note", [&] { return ffi::library_add_recording_note(meeting, bad); }},
      {"bundle_id", [&] { return ffi::detection_set_enabled(bad, true); }},
      {"key", [&] { return ffi::settings_set_api_key("openai", bad); }},
      {"summary_prompt",
       [&] { return ffi::settings_set(0, "claude", "gpt", 0, 0, "whisper-1", 0, 0, "", "", 0, bad, "", ""); }},
      {"title", [&] { return ffi::import_recording("/nowhere/a.wav", "", bad, 1'700'000'000, 60); }},
  };
  for (const auto& [argument, call] : cases) {
    SCOPED_TRACE(argument);
    const ffi::CoreResult result = call();
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.message().toString(), std::string("text that is not UTF-8 for argument ") + argument);
  }
  EXPECT_EQ(library_.meeting(meeting).title, "Kept title");
  EXPECT_EQ(ok(db().list_folders()).size(), 1U);
  EXPECT_TRUE(ok(db().list_tags()).empty());

  // A call that answers nothing refuses the same way: the meeting keeps no such error.
  ffi::recording_fail_meeting(meeting, bad);
  EXPECT_EQ(library_.meeting(meeting).error, std::nullopt);
}

TEST_F(StoredTextTest, BytesThatAreNotUtf8InTheLibraryReadAsReplacementCharacters) {
  ok(db().rename_meeting(meeting, ill_formed));
  const int64_t segment = ok(db().insert_segment(meeting, 0, 4000, ill_formed, "the budget " + ill_formed));
  ok(db().insert_action_point(meeting, ill_formed, ill_formed));
  const int64_t tag = ok(db().upsert_tag(ill_formed));
  ok(db().add_tag_to_meeting(meeting, tag));
  ok(db().create_folder(ill_formed, std::nullopt));
  const std::vector<db::Participant> people{{ill_formed, 1}};
  ok(db().replace_meeting_participants(meeting, people));

  EXPECT_EQ(raw(ffi::library_list_meetings(-1)[0].title()), replaced);
  EXPECT_EQ(raw(ffi::library_get_meeting(meeting)->title()), replaced);
  const auto segments = ffi::library_list_segments(meeting);
  EXPECT_EQ(segments[0].id(), segment);
  EXPECT_EQ(raw(segments[0].speaker()), replaced);
  EXPECT_EQ(raw(segments[0].text()), "the budget " + replaced);
  const auto hits = ffi::library_search("budget", 10);
  ASSERT_EQ(hits.len(), 1U);
  EXPECT_EQ(raw(hits[0].text()), "the budget " + replaced);
  EXPECT_EQ(raw(ffi::library_meeting_speakers(meeting)[0]), replaced) << "a list of texts";
  EXPECT_NE(raw(ffi::library_meeting_participants(meeting)).find(replaced), std::string::npos) << "a text result";
  const auto actions = ffi::library_list_action_points(meeting);
  EXPECT_EQ(raw(actions[0].text()), replaced);
  EXPECT_EQ(raw(actions[0].assignee()), replaced);
  EXPECT_EQ(raw(ffi::library_list_tags_for_meeting(meeting)[0].name()), replaced);
  EXPECT_EQ(raw(ffi::library_list_folders()[0].name()), replaced);
}

TEST_F(StoredTextTest, TextsAnotherProgramStoredAsBlobsReadAsTheirBytes) {
  ok(db().insert_segment(meeting, 0, 4000, "Alice", "the budget"));
  db::sqlite::Connection other = ok(db::sqlite::Connection::open(ok(paths::db_path()).c_str(), SQLITE_OPEN_READWRITE));
  ok(other.execute("UPDATE meetings SET app_bundle_id = CAST('zoom' AS BLOB), app_name = CAST('Zoom' AS BLOB), "
                   "title = CAST('Blob title' AS BLOB), mic_path = CAST('m1.mic.opus' AS BLOB), "
                   "sys_path = CAST('m1.sys.opus' AS BLOB), summary = x'ff', "
                   "summary_source = CAST('local' AS BLOB), error = CAST('' AS BLOB), "
                   "window_path = CAST('m1.window.mp4' AS BLOB)"));
  ok(other.execute("UPDATE segments SET speaker = CAST('Alice' AS BLOB)"));

  auto meetings = ffi::library_list_meetings(-1);
  ASSERT_EQ(meetings.len(), 1U);
  EXPECT_EQ(raw(meetings[0].title()), "Blob title");
  EXPECT_EQ(raw(meetings[0].summary()), "\xEF\xBF\xBD");
  EXPECT_EQ(raw(meetings[0].window_path()), "m1.window.mp4");
  EXPECT_EQ(raw(ffi::library_get_meeting(meeting)->app_name()), "Zoom");
  EXPECT_EQ(ffi::library_search("budget", 10).len(), 1U);
  EXPECT_EQ(ffi::library_search_meetings("alice", 10).len(), 1U);
  EXPECT_EQ(raw(ffi::library_list_segments(meeting)[0].speaker()), "Alice");
  ok(other.execute("UPDATE meetings SET status = CAST('done' AS BLOB)"));
  EXPECT_EQ(raw(ffi::library_list_meetings(-1)[0].status()), "done");
  EXPECT_EQ(ffi::library_search_meetings("alice", 10).len(), 1U);
}

TEST_F(StoredTextTest, AMeetingThatCannotBeReadLeavesTheOthersListed) {
  ok(db().insert_meeting("m2", 1'700'000'100, "m2.mic.opus", "m2.sys.opus", "done"));
  db::sqlite::Connection other = ok(db::sqlite::Connection::open(ok(paths::db_path()).c_str(), SQLITE_OPEN_READWRITE));
  ok(other.execute("UPDATE meetings SET started_at = 'yesterday' WHERE id = ?1", meeting));

  auto meetings = ffi::library_list_meetings(-1);
  ASSERT_EQ(meetings.len(), 1U);
  EXPECT_EQ(raw(meetings[0].id()), "m2");
  EXPECT_EQ(ffi::library_meetings_in_folder(0, -1).len(), 1U);
}

// A text the application made itself never reached the core's checks; the wrappers read it the same way.
TEST(CoreStringWrapper, ReadsIllFormedSequencesAsReplacementCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain ж", "plain ж"},
      {"a\xff", "a\xEF\xBF\xBD"},
      {"cut \xe2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xed\xa0\x80!", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD!"},
      {"overlong \xc0\xaf", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("nul \0 kept", 10), std::string("nul \0 kept", 10)},
  };
  for (const auto& [bytes, read] : cases) {
    EXPECT_EQ(ffi::CoreString::fromUtf8(bytes).toString(), read) << bytes;
  }
}

}  // namespace
}  // namespace minutari::test
