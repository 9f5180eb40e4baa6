#include "tests/support/store_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace minutari::test {
namespace {

using db::NewSegment;
using db::SegmentRow;
using db::SpeakerCount;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Segments : public StoreFixture {
 protected:
  int64_t insert(const std::string& meeting, int64_t start_ms, std::optional<std::string_view> speaker,
                 std::string_view text = "words") {
    auto id = db_.insert_segment(meeting, start_ms, start_ms + 1000, speaker, text);
    EXPECT_TRUE(id) << id.error().text();
    return id.value_or(0);
  }

  std::vector<std::string> texts(const std::string& meeting) {
    std::vector<std::string> out;
    auto rows = db_.list_segments(meeting);
    EXPECT_TRUE(rows) << rows.error().text();
    for (const auto& row : rows.value_or(std::vector<SegmentRow>{})) out.push_back(row.text);
    return out;
  }

  void add_suggestion(const std::string& meeting, const std::string& old_label) {
    auto c = raw();
    ASSERT_TRUE(c.execute("INSERT INTO speaker_suggestions (meeting_id, old_label, suggested_name) VALUES (?1, ?2, 'Ann')",
                          meeting, old_label));
  }

  int64_t count(std::string_view sql, std::string_view meeting) {
    auto c = raw();
    return c.query_value<int64_t>(sql, meeting).value_or(-1);
  }
};

TEST_F(Segments, ListsByStartTimeWithEveryField) {
  add_meeting("m1");
  const int64_t late = insert("m1", 5000, "Me", "later");
  const int64_t early = insert("m1", 1000, std::nullopt, "earlier");
  auto rows = db_.list_segments("m1");
  ASSERT_TRUE(rows) << rows.error().text();
  EXPECT_THAT(*rows, ElementsAre(SegmentRow{early, "m1", 1000, 2000, std::nullopt, "earlier"},
                                 SegmentRow{late, "m1", 5000, 6000, "Me", "later"}));
  EXPECT_THAT(texts("no such meeting"), IsEmpty());
  EXPECT_EQ(db_.count_segments().value_or(-1), 2);
}

TEST_F(Segments, SpeakerListCountsDoneMeetingsOnly) {
  for (const char* id : {"d1", "d2", "d3"}) add_meeting(id);
  add_meeting("f1", 1'700'000'000, "failed");
  for (const char* id : {"d1", "d2", "d3", "f1"}) insert(id, 0, "Ann");
  insert("d1", 1000, "Ann");           // a second segment in the same meeting counts once
  insert("f1", 0, "Only failed");
  insert("d1", 0, std::nullopt);
  insert("d1", 0, "");
  insert("d2", 0, "Speaker 2");
  insert("d3", 0, "Speaker 10");
  insert("d3", 0, "bob");
  insert("d3", 0, "Bob");
  auto speakers = db_.list_speakers();
  ASSERT_TRUE(speakers) << speakers.error().text();
  EXPECT_THAT(*speakers, ElementsAre(SpeakerCount{"Ann", 3}, SpeakerCount{"Bob", 1}, SpeakerCount{"Speaker 10", 1},
                                     SpeakerCount{"Speaker 2", 1}, SpeakerCount{"bob", 1}));
}

// The list is kept between calls: after each change it must equal what a handle opened afresh reads.
TEST_F(Segments, SpeakerListFollowsEveryChange) {
  const auto expect_as_fresh = [&](std::string_view step) {
    auto fresh = db::Db::open(file());
    ASSERT_TRUE(fresh) << fresh.error().text();
    EXPECT_EQ(ok(db_.list_speakers()), ok(fresh->list_speakers())) << step;
  };
  for (const char* id : {"m", "n", "o"}) add_meeting(id);
  insert("m", 0, "Anna");
  insert("m", 1000, "Bea");
  insert("n", 0, "Carla");
  insert("o", 0, "Anna");
  expect_as_fresh("loaded");
  insert("n", 5, "Anna");
  insert("n", 7, std::nullopt);
  expect_as_fresh("inserted");
  ASSERT_TRUE(db_.rename_speaker("m", "Anna", "Alma"));
  expect_as_fresh("renamed");
  ASSERT_TRUE(db_.update_meeting_status("o", "failed"));
  expect_as_fresh("no longer done");
  const std::vector<NewSegment> transcript{{.start_ms = 0, .end_ms = 1, .speaker = "Maria", .text = "new"}};
  ASSERT_TRUE(db_.replace_transcript("n", transcript));
  expect_as_fresh("replaced");
  ASSERT_TRUE(db_.update_meeting_status("o", "done"));
  ASSERT_TRUE(db_.delete_meeting("m"));
  expect_as_fresh("deleted");
  ASSERT_TRUE(raw().execute("UPDATE segments SET speaker = 'Maria' WHERE meeting_id = 'o'"));
  expect_as_fresh("changed by another connection");
  EXPECT_THAT(ok(db_.list_speakers()), ElementsAre(SpeakerCount{"Maria", 2}));
}

TEST_F(Segments, MeetingSpeakersAreItsLabelsOnceInTheOrderTheyFirstSpeak) {
  add_meeting("m");
  add_meeting("other");
  insert("m", 3000, "Bob");
  insert("m", 1000, "Ann");
  insert("m", 2000, std::nullopt);
  insert("m", 4000, "");
  insert("m", 5000, "Ann");
  insert("m", 6000, "ann");
  insert("other", 0, "Carl");
  EXPECT_THAT(ok(db_.meeting_speakers("m")), ElementsAre("Ann", "Bob", "ann"));
  ASSERT_TRUE(db_.rename_speaker("m", "Bob", "Ann"));
  EXPECT_THAT(ok(db_.meeting_speakers("m")), ElementsAre("Ann", "ann"));
  EXPECT_THAT(ok(db_.meeting_speakers("no such meeting")), IsEmpty());
}

TEST_F(Segments, RenameSpeakerStaysInItsMeetingAndMerges) {
  add_meeting("m1");
  add_meeting("m2");
  insert("m1", 0, "Speaker 1");
  insert("m1", 1000, "Ann");
  insert("m2", 0, "Speaker 1");
  ASSERT_TRUE(db_.rename_speaker("m1", "Speaker 1", "Ann"));
  ASSERT_TRUE(db_.rename_speaker("m1", "Nobody", "Carl"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM segments WHERE meeting_id = ?1 AND speaker = 'Ann'", "m1"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM segments WHERE meeting_id = ?1 AND speaker = 'Speaker 1'", "m2"), 1);
}

TEST_F(Segments, MeetingsWithSpeakerAreDistinctNewestFirstInAnyStatus) {
  add_meeting("old", 100);
  add_meeting("new", 300, "failed");
  add_meeting("other", 200);
  insert("old", 0, "Ann");
  insert("old", 1000, "Ann");
  insert("new", 0, "Ann");
  insert("other", 0, "ann");
  auto meetings = db_.meetings_with_speaker("Ann", -1);
  ASSERT_TRUE(meetings) << meetings.error().text();
  ASSERT_EQ(meetings->size(), 2u);
  EXPECT_EQ((*meetings)[0].id, "new");
  EXPECT_EQ((*meetings)[1].id, "old");
  EXPECT_EQ(db_.meetings_with_speaker("Ann", 1).value().size(), 1u);
}

TEST_F(Segments, UnknownMeetingFailsOnForeignKey) {
  auto id = db_.insert_segment("nobody", 0, 1, "Me", "hello");
  ASSERT_FALSE(id);
  EXPECT_EQ(id.error().text(), "insert segment: FOREIGN KEY constraint failed");

  const std::vector<NewSegment> segments{{0, 1, "Me", "hello"}};
  auto replaced = db_.replace_transcript("nobody", segments);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().text(), "replace transcript: FOREIGN KEY constraint failed");
  EXPECT_EQ(db_.count_segments().value_or(-1), 0);
}

TEST_F(Segments, DeleteForMeetingCountsAndCascades) {
  add_meeting("m1");
  add_meeting("m2");
  const int64_t id = insert("m1", 0, "Me");
  insert("m1", 1000, "Me");
  insert("m2", 0, "Me");
  ASSERT_TRUE(db_.insert_segment_embedding(id, "model", std::vector<float>{1, 0}));
  EXPECT_EQ(db_.delete_segments_for_meeting("m1").value_or(99), 2u);
  EXPECT_EQ(db_.delete_segments_for_meeting("m1").value_or(99), 0u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM segment_embeddings WHERE ?1 <> ''", "-"), 0);
  EXPECT_THAT(texts("m2"), ElementsAre("words"));
}

TEST_F(Segments, ReplaceTranscriptSwapsSegmentsAndDropsSuggestions) {
  add_meeting("m1");
  add_meeting("m2");
  insert("m1", 0, "Speaker 1", "old one");
  insert("m1", 1000, "Speaker 1", "old two");
  insert("m2", 0, "Me", "untouched");
  add_suggestion("m1", "Speaker 1");
  add_suggestion("m2", "Speaker 1");

  const std::vector<NewSegment> segments{{0, 900, "Me", "new mic"}, {500, 1500, std::nullopt, "new other"}};
  auto replaced = db_.replace_transcript("m1", segments);
  ASSERT_TRUE(replaced) << replaced.error().text();
  EXPECT_EQ(*replaced, 2u);
  auto rows = db_.list_segments("m1").value();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].speaker, "Me");
  EXPECT_EQ(rows[1].speaker, std::nullopt);
  EXPECT_THAT(texts("m1"), ElementsAre("new mic", "new other"));
  EXPECT_THAT(texts("m2"), ElementsAre("untouched"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM speaker_suggestions WHERE meeting_id = ?1", "m1"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM speaker_suggestions WHERE meeting_id = ?1", "m2"), 1);

  EXPECT_EQ(db_.replace_transcript("m1", {}).value_or(99), 2u);
  EXPECT_THAT(texts("m1"), IsEmpty());
}

TEST_F(Segments, ReplaceTranscriptFailingMidwayKeepsTheOldOne) {
  add_meeting("m1");
  insert("m1", 0, "Speaker 1", "old one");
  insert("m1", 1000, "Speaker 1", "old two");
  add_suggestion("m1", "Speaker 1");
  {
    auto c = raw();
    ASSERT_TRUE(c.execute_batch("CREATE TRIGGER fail_on_boom BEFORE INSERT ON segments WHEN new.text = 'boom' "
                                "BEGIN SELECT RAISE(ABORT, 'forced failure'); END"));
  }
  const std::vector<NewSegment> segments{{0, 1, "Me", "first new"}, {1, 2, "Me", "second new"}, {2, 3, "Me", "boom"},
                                         {3, 4, "Me", "never"}};
  auto replaced = db_.replace_transcript("m1", segments);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().text(), "replace transcript: forced failure");
  EXPECT_THAT(texts("m1"), ElementsAre("old one", "old two"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM speaker_suggestions WHERE meeting_id = ?1", "m1"), 1);
  // The connection is usable again: the failed transaction did not stay open.
  EXPECT_TRUE(db_.insert_segment("m1", 5, 6, "Me", "after"));
}

}  // namespace
}  // namespace minutari::test
