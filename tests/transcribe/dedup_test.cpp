#include "core/transcribe/dedup.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace minutari::transcribe {
namespace {

using whisper::Segment;

TEST(NormalizeForDedup, KeepsLettersAndNumbersAndFoldsOnlyAsciiCapitals) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Hello, World!", "hello world"},
      {"hello world", "hello world"},
      {"a - b", "a b"},
      {"a--b", "ab"},
      {"...", ""},
      {"", ""},
      {"  Zwölf\t\u00A0 ÄPFEL 3½ ", "zwölf Äpfel 3½"},  // no-break space is white space; ½ is a number; Ä keeps its case
      {"Ελληνικά ΚΕΙΜΕΝΟ", "Ελληνικά ΚΕΙΜΕΝΟ"},
      {"日本語、テスト。", "日本語テスト"},
      {"e\u0301t\u00E9", "et\u00E9"},  // a combining mark is dropped
      {"x\xff y", "x y"},              // ill-formed bytes read as U+FFFD, a symbol
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(normalize_for_dedup(text), key) << text;
}

TEST(DedupeSegments, CollapsesRunsOfThreeOrMoreEqualSentences) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Yes. Yes. Yes. Okay.", "Yes. Okay."},
      {"Yes. Yes. Okay.", "Yes. Yes. Okay."},  // a run of two stays
      {"  Yes.  Yes. ", "  Yes.  Yes. "},       // fewer than three pieces: exactly as it was
      {"No! no? NO. fine", "No! fine"},
      {"Go. Go. Go. Stop. Stop. Stop. Stop", "Go. Stop."},
      {"A. B. A. B.", "A. B. A. B."},
  };
  for (const auto& [text, collapsed] : cases) {
    const auto result = dedupe_segments({{text, 100, 900}});
    ASSERT_EQ(result.size(), 1u) << text;
    EXPECT_EQ(result[0], (Segment{collapsed, 100, 900})) << text;
  }
}

TEST(DedupeSegments, DropsEmptyAndRepeatedSegments) {
  const std::vector<Segment> input = {
      {"...", 0, 500},                 // empty once normalised
      {"Hello there.", 1000, 2000},
      {"hello, there", 90000, 91000},  // equals the one kept just before: dropped however far
      {"Right.", 92000, 93000},
      {"Hello there!", 96000, 97000},  // second last, 95 s apart: kept
      {"Right", 97500, 98000},         // second last, 5.5 s apart: dropped
      {"Something else.", 99000, 99500},
      {"And more.", 100000, 100500},
      {"Hello there", 101999, 102500},  // fourth last kept, 5999 ms apart: dropped
      {"Right.", 103000, 104000},       // 11 s after the last "Right." kept (92 s): kept
  };
  const std::vector<Segment> expected = {
      {"Hello there.", 1000, 2000},
      {"Right.", 92000, 93000},
      {"Hello there!", 96000, 97000},
      {"Something else.", 99000, 99500},
      {"And more.", 100000, 100500},
      {"Right.", 103000, 104000},
  };
  EXPECT_EQ(dedupe_segments(input), expected);
}

TEST(DedupeSegments, NearRepeatNeedsStartsLessThanSixSecondsApart) {
  const std::vector<Segment> exactly_six = {{"One.", 0, 1}, {"Two.", 1000, 1}, {"One.", 6000, 1}};
  EXPECT_EQ(dedupe_segments(exactly_six).size(), 3u);
  const std::vector<Segment> before = {{"One.", 10000, 1}, {"Two.", 1000, 1}, {"One.", 4001, 1}};
  EXPECT_EQ(dedupe_segments(before).size(), 2u);  // either direction
  // Only the last four kept count: a fifth-last equal text is not looked at.
  const std::vector<Segment> fifth = {{"One.", 0, 1}, {"Two.", 1, 1}, {"Three.", 2, 1},
                                      {"Four.", 3, 1}, {"Five.", 4, 1}, {"One.", 5, 1}};
  EXPECT_EQ(dedupe_segments(fifth).size(), 6u);
}

}  // namespace
}  // namespace minutari::transcribe
