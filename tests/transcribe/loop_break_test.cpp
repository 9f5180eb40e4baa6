#include "core/transcribe/loop_break.hpp"

#include "core/log.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/scripted_recogniser.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_whisper.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace minutari::transcribe {
namespace {

using test::ScriptedRecogniser;
using whisper::Segment;

const whisper::ModelFiles model{"/models/encoder.onnx", "/models/decoder.onnx", "/models/tokens.txt", {}};

// Each sample holds its own index, so a piece shows where it began.
std::vector<float> ramp(std::size_t seconds) {
  std::vector<float> samples(seconds * 16000);
  std::iota(samples.begin(), samples.end(), 0.0f);
  return samples;
}

// `count` segments of `text`, `each_ms` long, from `start_ms` on.
std::vector<Segment> repeated(const std::string& text, std::size_t count, int64_t start_ms, int64_t each_ms) {
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < count; ++i) {
    const int64_t start = start_ms + static_cast<int64_t>(i) * each_ms;
    segments.push_back({text, start, start + each_ms});
  }
  return segments;
}

class LoopBreak : public ::testing::Test {
 protected:
  void SetUp() override { log::init_logging(); }
  std::string log_lines() const { return out.text(); }

  test::CapturedStdout out;
  ScriptedRecogniser recogniser;
};

TEST_F(LoopBreak, NineSegmentsComeBackUnchangedWhateverTheirTexts) {
  const auto samples = ramp(40);
  const auto segments = repeated("Thank you.", 9, 0, 4000);
  EXPECT_EQ(break_loops(recogniser, model, samples, segments), segments);
  EXPECT_TRUE(recogniser.calls.empty());
}

TEST_F(LoopBreak, TenEqualSegmentsOverTwentySecondsAreDecodedAgain) {
  const auto samples = ramp(30);
  const auto segments = repeated("Thank you.", 10, 1000, 2000);  // 1 s .. 21 s
  recogniser.answers.push_back(std::vector<Segment>{{"Real words.", 0, 3000}, {"More of them.", 3000, 19000}});
  const auto result = break_loops(recogniser, model, samples, segments);
  EXPECT_EQ(result, (std::vector<Segment>{{"Real words.", 1000, 4000}, {"More of them.", 4000, 20000}}));
  ASSERT_EQ(recogniser.calls.size(), 1u);
  EXPECT_EQ(recogniser.calls[0].first_sample, 16000.0f);
  EXPECT_EQ(recogniser.calls[0].sample_count, 20u * 16000);
  EXPECT_EQ(recogniser.calls[0].temperature, 0.5f);
  EXPECT_FALSE(recogniser.calls[0].with_callbacks);
  EXPECT_EQ(recogniser.calls[0].encoder, model.encoder);
  EXPECT_NE(log_lines().find("loop-break: re-decoded loop 1s..21s (10 segs → 2)"), std::string::npos);
}

TEST_F(LoopBreak, MarkedRunReachesIntoWindowsWithFewDistinctTextsAndLongSpansGoInNinetySecondPieces) {
  const auto samples = ramp(140);
  // Five distinct texts, then the loop: the window starting at "D" holds only D, E and the loop's text.
  std::vector<Segment> segments = {{"A", 0, 1000}, {"B", 1000, 2000}, {"C", 2000, 3000}, {"D", 3000, 4000},
                                   {"E", 4000, 5000}};
  for (const auto& segment : repeated("we we we", 12, 5000, 10000)) segments.push_back(segment);  // to 125 s
  segments.push_back({"After.", 130000, 131000});
  recogniser.answers.push_back(std::vector<Segment>{{"first piece", 0, 1000}});
  recogniser.answers.push_back(std::vector<Segment>{{"second piece", 500, 1500}});

  const auto result = break_loops(recogniser, model, samples, segments);
  // The run is D .. "After." (the last window holds only two texts): 3 s .. 131 s, in pieces of 90 s.
  const std::vector<Segment> expected = {{"A", 0, 1000},
                                         {"B", 1000, 2000},
                                         {"C", 2000, 3000},
                                         {"first piece", 3000, 4000},
                                         {"second piece", 93500, 94500}};
  EXPECT_EQ(result, expected);
  ASSERT_EQ(recogniser.calls.size(), 2u);
  EXPECT_EQ(recogniser.calls[0].first_sample, 48000.0f);
  EXPECT_EQ(recogniser.calls[0].sample_count, 1440000u);
  EXPECT_EQ(recogniser.calls[1].first_sample, 48000.0f + 1440000.0f);
  EXPECT_EQ(recogniser.calls[1].sample_count, 131u * 16000 - 48000 - 1440000);
  const auto lines = log_lines();
  EXPECT_NE(lines.find("loop-break: re-decoded loop 3s..131s (15 segs → 2)"), std::string::npos) << lines;
}

TEST_F(LoopBreak, RunsThatCannotOrNeedNotBeDecodedStayAsTheyWere) {
  struct Case {
    const char* name;
    std::vector<float> samples;
    std::vector<Segment> segments;
  };
  const std::vector<Case> cases = {
      {"shorter than 20 s", ramp(30), repeated("Thank you.", 10, 0, 1999)},
      {"no samples", {}, repeated("Thank you.", 10, 0, 3000)},
      {"samples end before the run", ramp(10), repeated("Thank you.", 10, 20000, 3000)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(break_loops(recogniser, model, c.samples, c.segments), c.segments) << c.name;
  }
  EXPECT_TRUE(recogniser.calls.empty());
}

TEST_F(LoopBreak, EmptyAndPunctuationOnlyTextsCountAsNoDistinctText) {
  const auto samples = ramp(40);
  std::vector<Segment> three_texts = {{"one", 0, 3000}, {"two", 3000, 6000}, {"three", 6000, 9000}};
  for (const auto& segment : repeated("...", 4, 9000, 3000)) three_texts.push_back(segment);
  for (const auto& segment : repeated("", 3, 21000, 3000)) three_texts.push_back(segment);
  recogniser.answers.push_back(std::vector<Segment>{});
  // A re-decode that finds no speech replaces the run by nothing.
  EXPECT_TRUE(break_loops(recogniser, model, samples, three_texts).empty());
  EXPECT_NE(log_lines().find("(10 segs → 0)"), std::string::npos);

  auto four_texts = three_texts;
  four_texts[3].text = "four";
  recogniser.calls.clear();
  EXPECT_EQ(break_loops(recogniser, model, samples, four_texts), four_texts);
  EXPECT_TRUE(recogniser.calls.empty());
}

TEST_F(LoopBreak, FailedPieceKeepsTheRunAndDropsWhatTheSpanProduced) {
  const auto samples = ramp(200);
  auto segments = repeated("Thank you.", 10, 0, 15000);  // 150 s: two pieces
  segments.insert(segments.begin(), {"Before.", 0, 0});
  recogniser.answers.push_back(std::vector<Segment>{{"piece one", 0, 1000}});
  recogniser.answers.push_back(std::unexpected(Error("decoding failed").context("whisper full")));
  EXPECT_EQ(break_loops(recogniser, model, samples, segments), segments);
  EXPECT_EQ(recogniser.calls.size(), 2u);
  EXPECT_NE(log_lines().find("loop-break re-decode failed: whisper full: decoding failed"), std::string::npos);
}

TEST_F(LoopBreak, EngineDecodesTheLoopAgainInShorterWindows) {
  test::TempDir dir;
  const auto tiny = test::write_tiny_whisper_model(dir.path());
  const std::vector<float> samples(30 * 16000, 0.01f);
  const auto result = break_loops(tiny, samples, repeated("Thank you.", 10, 0, 2000));  // 0 .. 20 s
  // Each window reads as the model's script from its start; normal windows would take the span in one.
  ASSERT_GE(result.size(), 5u);
  EXPECT_EQ(result[0], (Segment{"Hello world.", 0, 1000}));
  for (std::size_t i = 0; i + 1 < result.size(); i += 2) {
    EXPECT_EQ(result[i].text, "Hello world.");
    EXPECT_EQ(result[i + 1].text, "Second part.");
    EXPECT_EQ(result[i + 1].start_ms, result[i].start_ms + 1500);
  }
  EXPECT_LT(result.back().start_ms, 20000);
  EXPECT_NE(log_lines().find("loop-break: re-decoded loop 0s..20s (10 segs → " + std::to_string(result.size()) + ")"),
            std::string::npos);
}

}  // namespace
}  // namespace minutari::transcribe
