#include "core/demo/timeline.hpp"

#include "tests/support/env.hpp"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace minutari::demo {
namespace {

TEST(DemoTimeline, WordsAreRunsBetweenUnicodeWhiteSpace) {
  EXPECT_EQ(word_count(""), 0U);
  EXPECT_EQ(word_count("  \t "), 0U);
  EXPECT_EQ(word_count("Fine — forty, with the clause"), 6U);
  // No-break and ideographic spaces separate words too.
  EXPECT_EQ(word_count(" one\u00A0two\u3000three\n"), 3U);
}

TEST(DemoTimeline, FirstRecordIsPacedLikeSpeech) {
  const auto timeline = lay_out_transcript(seed_records().front().segments);
  ASSERT_EQ(timeline.segments.size(), 16U);
  EXPECT_EQ(timeline.segments[0].start_ms, 800);  // 21 words
  EXPECT_EQ(timeline.segments[0].end_ms, 8860);
  EXPECT_EQ(timeline.segments[1].start_ms, 9140);  // 6 words
  EXPECT_EQ(timeline.segments[1].end_ms, 11800);
  EXPECT_EQ(timeline.length_ms, 101000);
}

TEST(DemoTimeline, LinesAreKeptWithinTheirShortestAndLongestLength) {
  const std::string long_line(200, ' ');
  std::string many_words;
  for (int i = 0; i < 50; ++i) many_words += "word ";
  const std::vector<SeedSegment> segments = {{"Me", "Yes."}, {"Me", many_words}, {"Me", long_line}};
  const auto timeline = lay_out_transcript(segments);
  EXPECT_EQ(timeline.segments[0].end_ms - timeline.segments[0].start_ms, 1400);
  EXPECT_EQ(timeline.segments[1].end_ms - timeline.segments[1].start_ms, 14000);
  EXPECT_EQ(timeline.segments[2].start_ms, timeline.segments[1].end_ms + 280);
  EXPECT_EQ(timeline.segments[2].end_ms - timeline.segments[2].start_ms, 1400);  // no words at all
  EXPECT_EQ(lay_out_transcript({}).length_ms, 1400);
}

struct StartCase {
  const char* zone;
  int64_t now;
  int64_t days_ago;
  uint32_t hour;
  uint32_t minute;
  int64_t expected;
};

class DemoStartTime : public ::testing::TestWithParam<StartCase> {};

TEST_P(DemoStartTime, IsTheLocalTimeOnTheDateGoneBackTo) {
  const auto& c = GetParam();
  test::ScopedEnv zone("TZ", c.zone);
  tzset();
  EXPECT_EQ(local_start_time(c.now, c.days_ago, c.hour, c.minute), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, DemoStartTime,
    ::testing::Values(
        // Yesterday at 08:30.
        StartCase{"UTC", 1797094800, 1, 8, 30, 1796977800},
        // Now in summer time, the day in winter time: 11:30 CET is 10:30 UTC.
        StartCase{"Europe/Berlin", 1775124000, 7, 11, 30, 1774521000},
        // Now in winter time, the day in summer time: 09:00 CEST is 07:00 UTC.
        StartCase{"Europe/Berlin", 1793088000, 3, 9, 0, 1792825200},
        // 02:30 does not exist on the day the clocks go forward: the moment 24 hours back.
        StartCase{"Europe/Berlin", 1774857600, 1, 2, 30, 1774857600 - 86400},
        // 02:30 happens twice on the day the clocks go back: the moment 24 hours back.
        StartCase{"Europe/Berlin", 1793012400, 1, 2, 30, 1793012400 - 86400},
        // 17:00 UTC on the 12th is 06:00 on the 13th in Auckland: the local date counts.
        StartCase{"Pacific/Auckland", 1797094800, 0, 6, 0, 1797094800}));

}  // namespace
}  // namespace minutari::demo
