// Folders, bookmarks, tags, speakers and the other edges of the library calls, through the wrappers.
#include "minutari_core.hpp"

#include "tests/bridge/live_handles.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/store_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace minutari::test {
namespace {

class OrganisationTest : public LiveHandlesTest {
 protected:
  void add_meeting(const std::string& id, int64_t started_at = 1'700'000'000, std::string_view status = "done") {
    ok(library_.database().insert_meeting(id, started_at, id + ".mic.opus", id + ".sys.opus", status));
  }
  db::Db& db() { return library_.database(); }

  LibraryHome library_;
};

int64_t created(const ffi::CoreResult& result) {
  EXPECT_TRUE(result.ok()) << result.message().toString();
  return result.ok() ? std::stoll(result.message().toString()) : 0;
}

template <class Element>
std::vector<std::string> ids_of(const ffi::CoreVec<Element>& meetings) {
  std::vector<std::string> ids;
  for (auto meeting : meetings) ids.push_back(meeting.id().toString());
  return ids;
}

TEST_F(OrganisationTest, FolderTreesMoveAndDeleteAsTrees) {
  const int64_t top = created(ffi::library_create_folder("  Work  ", 0));
  const int64_t child = created(ffi::library_create_folder("Team", top));
  const int64_t grandchild = created(ffi::library_create_folder("Sync", child));
  EXPECT_EQ(ffi::library_list_folders()[0].name().toString(), "Work");
  EXPECT_EQ(ffi::library_create_folder("   ", 0).message().toString(), "empty folder name");
  EXPECT_EQ(ffi::library_move_folder(top, top).message().toString(), "cannot move a folder into itself");
  EXPECT_EQ(ffi::library_move_folder(top, grandchild).message().toString(),
            "cannot move a folder into its own descendant");

  add_meeting("in-grandchild", 1'700'000'100);
  add_meeting("in-top", 1'700'000'000);
  add_meeting("unfiled", 1'600'000'000);
  EXPECT_TRUE(ffi::library_move_meeting_to_folder("in-grandchild", grandchild).ok());
  EXPECT_TRUE(ffi::library_move_meeting_to_folder("in-top", top).ok());
  EXPECT_EQ(ids_of(ffi::library_meetings_in_folder(top, -1)), (std::vector<std::string>{"in-grandchild", "in-top"}));
  for (int64_t none : {0, -3}) {
    EXPECT_EQ(ids_of(ffi::library_meetings_in_folder(none, -1)), std::vector<std::string>{"unfiled"});
  }
  auto counts = ffi::library_folder_counts();
  std::vector<std::pair<int64_t, int64_t>> pairs;
  for (auto count : counts) pairs.emplace_back(count.folder_id(), count.count());
  EXPECT_EQ(pairs, (std::vector<std::pair<int64_t, int64_t>>{{0, 1}, {top, 1}, {grandchild, 1}}));

  EXPECT_TRUE(ffi::library_move_folder(grandchild, 0).ok());
  EXPECT_TRUE(ffi::library_delete_folder(top).ok());
  EXPECT_EQ(ffi::library_list_folders().len(), 1);
  EXPECT_EQ(ids_of(ffi::library_meetings_in_folder(0, -1)), (std::vector<std::string>{"in-top", "unfiled"}));
}

TEST_F(OrganisationTest, BookmarkNotesTagsAndRemindersClearWithBlankTexts) {
  add_meeting("m1");
  const int64_t bookmark = created(ffi::library_add_bookmark("m1", -1, 0, -1, -1, "Ada", "quote", 0));
  EXPECT_TRUE(ffi::library_update_bookmark_note(bookmark, "  a note ").ok());
  EXPECT_EQ(ffi::library_list_bookmarks_for_meeting("m1")[0].note().toString(), "a note");
  EXPECT_TRUE(ffi::library_update_bookmark_note(bookmark, "   ").ok());
  EXPECT_EQ(ffi::library_list_bookmarks_for_meeting("m1")[0].note().toString(), "");
  EXPECT_EQ(ffi::library_total_bookmark_count(), 1);
  EXPECT_EQ(ffi::library_unfiled_bookmark_count(), 1);

  const int64_t tag = created(ffi::library_add_tag("m1", " Budget "));
  EXPECT_EQ(created(ffi::library_add_tag("m1", "Budget")), tag);
  EXPECT_EQ(ffi::library_list_tags_for_meeting("m1").len(), 1);
  EXPECT_EQ(ffi::library_add_tag("no such meeting", "Budget").ok(), false);
  EXPECT_EQ(ffi::library_add_tag("m1", " ").message().toString(), "empty tag name");
  EXPECT_TRUE(ffi::library_remove_tag("m1", tag).ok());
  EXPECT_EQ(ffi::library_list_tags().len(), 1);

  const int64_t point = ok(db().insert_action_point("m1", "send notes", std::nullopt));
  EXPECT_TRUE(ffi::library_action_point_set_reminder(point, "rem-1").ok());
  EXPECT_EQ(ffi::library_list_action_points("m1")[0].reminder_id().toString(), "rem-1");
  EXPECT_TRUE(ffi::library_action_point_set_reminder(point, "").ok());
  EXPECT_TRUE(ffi::library_action_point_set_done(point, true).ok());
  auto points = ffi::library_list_action_points("m1");
  EXPECT_EQ(points[0].reminder_id().toString(), "");
  EXPECT_TRUE(points[0].done());
  EXPECT_EQ(points[0].assignee().toString(), "");
}

TEST_F(OrganisationTest, SpeakersAreMatchedExactly) {
  add_meeting("m1", 1'700'000'000);
  add_meeting("m2", 1'700'000'100);
  ok(db().replace_transcript("m1", std::vector<db::NewSegment>{{0, 1, "Speaker 1", "a"}, {1, 2, "speaker 1", "b"}}));
  ok(db().replace_transcript("m2", std::vector<db::NewSegment>{{0, 1, "Speaker 1", "c"}}));
  EXPECT_EQ(ids_of(ffi::library_meetings_with_speaker("Speaker 1", -1)), (std::vector<std::string>{"m2", "m1"}));
  EXPECT_TRUE(ffi::library_rename_speaker("m1", "Speaker 1", "Ada").ok());
  EXPECT_EQ(ids_of(ffi::library_meetings_with_speaker("Speaker 1", -1)), std::vector<std::string>{"m2"});
  EXPECT_EQ(ffi::library_list_segments("m1")[1].speaker().toString(), "speaker 1");

  EXPECT_EQ(ffi::library_set_speaker_color("  ", "#3B82F6").message().toString(), "empty speaker name");
  EXPECT_TRUE(ffi::library_set_speaker_color(" Ada ", "#3B82F6").ok());
  EXPECT_EQ(ffi::library_list_speaker_colors()[0].name().toString(), "Ada");
  EXPECT_TRUE(ffi::library_clear_speaker_color("Ada").ok());
  EXPECT_EQ(ffi::library_list_speaker_colors().len(), 0);

  std::vector<std::string> labels;
  for (auto speaker : ffi::library_list_speakers()) labels.push_back(speaker.speaker().toString());
  EXPECT_EQ(labels, (std::vector<std::string>{"Ada", "Speaker 1", "speaker 1"}));
}

TEST_F(OrganisationTest, SearchesParticipantsAndOneMeetingsEdits) {
  add_meeting("m1");
  ok(db().replace_transcript("m1", std::vector<db::NewSegment>{{0, 1000, "Ada", "the budget review"}}));
  for (std::string_view query : {"", "\"", "AND"}) EXPECT_EQ(ffi::library_search(query, -1).len(), 0) << query;
  auto hits = ffi::library_search("budget", -1);
  ASSERT_EQ(hits.len(), 1);
  EXPECT_EQ(hits[0].snippet().toString(), "the \x02" "budget\x03 review");
  EXPECT_EQ(hits[0].speaker().toString(), "Ada");

  ok(db().replace_meeting_participants("m1", std::vector<db::Participant>{{"A", 3}, {"B", 3}, {"C", 5}}));
  EXPECT_EQ(ffi::library_meeting_participants("m1").toString(), "C\nA\nB");

  EXPECT_TRUE(ffi::library_rename_meeting("m1", "").ok());
  EXPECT_EQ(ffi::library_get_meeting("m1")->title().toString(), "");
  EXPECT_TRUE(ffi::library_set_meeting_app("m1", "us.zoom.xos", "Zoom", "").ok());
  EXPECT_EQ(library_.meeting("m1").window_title, std::nullopt);
  EXPECT_EQ(ffi::library_get_meeting("m1")->app_name().toString(), "Zoom");
  EXPECT_FALSE(ffi::meeting_can_export_mp4("m1"));
}

TEST_F(OrganisationTest, QueueRefusalsAndWaveformFailuresAreReported) {
  EXPECT_EQ(ffi::transcribe_meeting("").message().toString(), "empty meeting id");
  EXPECT_EQ(ffi::transcribe_stage(), 0);
  EXPECT_FALSE(ffi::transcribe_current_meeting());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ffi::waveform_buckets("/", 10).len(), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("waveform_buckets failed: ", 0), 0U);
}

}  // namespace
}  // namespace minutari::test
