#include "core/text.hpp"
#include "tests/support/store_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

namespace minutari::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SegmentSearch : public StoreFixture {
 protected:
  void insert(const std::string& meeting, int64_t start_ms, std::string_view text) {
    auto id = db_.insert_segment(meeting, start_ms, start_ms + 1000, "Me", text);
    ASSERT_TRUE(id) << id.error().text();
  }

  // "meeting@start" per hit, in result order.
  std::vector<std::string> found(std::string_view query, int64_t limit = 50) {
    auto hits = db_.search_segments(query, limit);
    EXPECT_TRUE(hits) << query << ": " << hits.error().text();
    std::vector<std::string> out;
    for (const auto& hit : hits.value_or(std::vector<db::SegmentSearchHit>{})) {
      out.push_back(hit.meeting_id + "@" + std::to_string(hit.start_ms));
    }
    return out;
  }
};

TEST_F(SegmentSearch, NewestMeetingFirstThenByTimeInAnyStatus) {
  add_meeting("old", 100);
  add_meeting("new", 300, "failed");
  insert("old", 2000, "budget review");
  insert("old", 1000, "the budget");
  insert("new", 5000, "budget again");
  insert("new", 0, "nothing here");
  EXPECT_THAT(found("budget"), ElementsAre("new@5000", "old@1000", "old@2000"));
  EXPECT_THAT(found("budget", 2), ElementsAre("new@5000", "old@1000"));
  EXPECT_THAT(found("budget", -1).size(), 3u);
  EXPECT_THAT(found("nothing OR again"), ElementsAre("new@0", "new@5000"));
  EXPECT_THAT(found("budget NOT review"), ElementsAre("new@5000", "old@1000"));
}

// A word in most segments is found by walking meetings newest first; the hits, their order and their snippets
// must be those of sorting every match, which a limit above the walk's range still does.
TEST_F(SegmentSearch, AWordInMostSegmentsGivesTheHitsOfSortingEveryMatch) {
  for (int m = 0; m < 250; ++m) {
    const std::string id = "m" + std::to_string(m);
    add_meeting(id, 1'700'000'000 + m * 3600);
    std::vector<db::NewSegment> segments;
    for (int s = 0; s < 100; ++s) {
      segments.push_back({.start_ms = (99 - s) * 1000, .end_ms = (99 - s) * 1000 + 900, .speaker = std::nullopt,
                          .text = (s % 5 == 0 ? "nothing " : "a common word ") + std::to_string(s)});
    }
    ASSERT_TRUE(db_.replace_transcript(id, segments));
  }
  const auto walked = db_.search_segments("common", 50).value();
  const auto sorted = db_.search_segments("common", -1).value();
  ASSERT_EQ(walked.size(), 50u);
  ASSERT_EQ(sorted.size(), 20'000u);
  for (std::size_t i = 0; i < walked.size(); ++i) {
    EXPECT_EQ(walked[i].segment_id, sorted[i].segment_id) << i;
    EXPECT_EQ(walked[i].snippet, sorted[i].snippet) << i;
  }
  EXPECT_EQ(walked.front().meeting_id, "m249");
  EXPECT_EQ(walked.front().start_ms, 0);
  EXPECT_THAT(found("common", 0), IsEmpty());
}

TEST_F(SegmentSearch, SnippetMarksMatchesInATwelveTokenExcerpt) {
  add_meeting("m1");
  insert("m1", 0,
         "one two three four five six seven eight nine ten eleven twelve thirteen fourteen budget sixteen "
         "seventeen eighteen nineteen twenty twentyone twentytwo twentythree twentyfour");
  auto hits = db_.search_segments("budget", 10);
  ASSERT_TRUE(hits) << hits.error().text();
  ASSERT_EQ(hits->size(), 1u);
  const auto& hit = hits->front();
  EXPECT_THAT(hit.text, ::testing::StartsWith("one two"));
  EXPECT_THAT(hit.snippet, ::testing::HasSubstr("\x02" "budget" "\x03"));
  EXPECT_TRUE(hit.snippet.starts_with("…") || hit.snippet.ends_with("…")) << hit.snippet;
  std::string words = hit.snippet;
  for (std::string_view mark : {"\x02", "\x03", "…"}) {
    for (auto at = words.find(mark); at != std::string::npos; at = words.find(mark)) words.replace(at, mark.size(), " ");
  }
  std::istringstream tokens(words);
  EXPECT_LE(std::distance(std::istream_iterator<std::string>(tokens), std::istream_iterator<std::string>()), 12);
}

TEST_F(SegmentSearch, QueriesFts5CannotParseAreLookedForAsWords) {
  add_meeting("m1");
  insert("m1", 0, "we need a follow-up on this");
  insert("m1", 1000, "I don't know");
  insert("m1", 2000, "say \"budget\" twice");
  insert("m1", 3000, "follow the money, up front");
  EXPECT_THAT(found("follow-up"), ElementsAre("m1@0"));
  EXPECT_THAT(found("don't"), ElementsAre("m1@1000"));
  EXPECT_THAT(found("\"budget"), ElementsAre("m1@2000"));
  EXPECT_THAT(found("say \"budget\" twice\""), ElementsAre("m1@2000"));
  EXPECT_THAT(found("(unbalanced"), IsEmpty());
}

TEST_F(SegmentSearch, AQueryThatIsNotEvenAPhraseIsTheQuerysFaultNotTheLibrarys) {
  add_meeting("m1");
  insert("m1", 0, "budget travel");
  // FTS5 reads a query only up to a NUL, so a quote before one is never closed, in the query or its phrase.
  const auto hits = db_.search_segments(std::string_view("\"budget\0travel\"", 15), 50);
  ASSERT_FALSE(hits);
  EXPECT_TRUE(hits.error().root().starts_with(std::string(db::unreadable_search_text) + ": ")) << hits.error().text();
}

TEST_F(SegmentSearch, DeletedAndReplacedTextsAreNoLongerFound) {
  add_meeting("m1");
  insert("m1", 0, "ancient words");
  const std::vector<db::NewSegment> segments{{0, 1, "Me", "fresh words"}};
  ASSERT_TRUE(db_.replace_transcript("m1", segments));
  EXPECT_THAT(found("ancient"), IsEmpty());
  EXPECT_THAT(found("fresh"), ElementsAre("m1@0"));
  ASSERT_TRUE(db_.delete_segments_for_meeting("m1"));
  EXPECT_THAT(found("words"), IsEmpty());
}

// Each found segment with what the index matched in it between brackets, in transcript order.
class SearchMarks : public SegmentSearch {
 protected:
  std::vector<std::string> marked(std::string_view query) {
    auto found = db_.search_marks("m1", query);
    EXPECT_TRUE(found) << query << ": " << found.error().text();
    std::vector<std::string> out;
    for (const auto& segment : found.value_or(std::vector<db::SegmentMarks>{})) {
      const std::string& text = texts_.at(segment.segment_id);
      std::string shown;
      int64_t at = 0;
      for (const auto& [start, end] : segment.spans) {
        shown += text.substr(at, start - at) + "[" + text.substr(start, end - start) + "]";
        at = end;
      }
      out.push_back(shown + text.substr(at));
    }
    return out;
  }

  void SetUp() override {
    add_meeting("m1", 100);
    add_meeting("m2", 200);
    for (const std::string_view text :
         {"Art of the party: the budget for the art fair", "Spare parts and the party budget",
          "The café budget, then the budget again", "budget one two three four party budget", "a follow-up call"}) {
      texts_[db_.insert_segment("m1", static_cast<int64_t>(texts_.size()) * 1000, 0, "Me", text).value()] = text;
    }
    ASSERT_TRUE(db_.insert_segment("m2", 0, 0, "Me", "art party budget"));
  }

  std::map<int64_t, std::string> texts_;
};

TEST_F(SearchMarks, MarkWhatTheIndexMatchedForEveryKindOfQuery) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {"art", {"[Art] of the party: the budget for the [art] fair"}},
      {"part*",
       {"Art of the [party]: the budget for the art fair", "Spare [parts] and the [party] budget",
        "budget one two three four [party] budget"}},
      {"art OR spare", {"[Art] of the party: the budget for the [art] fair", "[Spare] parts and the party budget"}},
      {"budget NOT party", {"The café [budget], then the [budget] again"}},
      {"\"the budget\"", {"Art of the party: [the budget] for the art fair", "The café budget, then [the budget] again"}},
      {"NEAR(party budget, 0)", {"Spare parts and the [party] [budget]", "budget one two three four [party] [budget]"}},
      {"cafe", {"The [café] budget, then the budget again"}},
      {"follow-up", {"a [follow-up] call"}},
      {"(party AND fair) OR spare", {"Art of the [party]: the budget for the art [fair]", "[Spare] parts and the party budget"}},
      {"nothing", {}},
  };
  for (const auto& [query, expected] : cases) EXPECT_EQ(marked(query), expected) << query;
}

// Bytes another program stored that are not UTF-8 are handed out as U+FFFD, each ill-formed sequence one
// character of three bytes: marks are offsets into that text, whether it was stored as text or as a BLOB.
TEST_F(SearchMarks, MarksOfATextThatIsNotUtf8AreOffsetsIntoTheTextHandedOut) {
  const std::string stored = "caf\xe9 and \xff\xfe the agenda";
  for (const std::string_view storage : {"?2", "CAST(?2 AS BLOB)"}) {
    auto c = raw();
    ASSERT_TRUE(c.execute("INSERT INTO segments (meeting_id, start_ms, end_ms, text) VALUES ('m1', ?1, 0, " +
                              std::string(storage) + ")",
                          static_cast<int64_t>(texts_.size()) * 1000, stored));
    texts_[sqlite3_last_insert_rowid(c.get())] = text::valid_utf8(stored);
  }
  const std::string shown = "caf\uFFFD and \uFFFD\uFFFD the [agenda]";
  EXPECT_EQ(marked("agenda"), (std::vector<std::string>{shown, shown}));
}

}  // namespace
}  // namespace minutari::test
