// Recognition passes through the real engine, on the tiny scripted model.
#include "core/transcribe/whisper.hpp"

#include "tests/support/process.hpp"
#include "tests/support/scripted_recogniser.hpp"
#include "tests/support/speech_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_whisper.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace minutari::transcribe::whisper {
namespace {

std::vector<float> tone(std::size_t seconds) {
  std::vector<float> samples(seconds * 16000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * std::sin(static_cast<float>(i) * 0.05f);
  return samples;
}

struct Announced {
  std::string text;
  int64_t start_ms;
  int64_t end_ms;
};

TEST(WhisperEngine, PassDecodesEachWindowAndShiftsItsSegments) {
  test::TempDir dir;
  const auto model = test::write_tiny_whisper_model(dir.path());
  std::vector<int> percents;
  std::vector<Announced> announced;
  auto segments = transcribe_at_temp(
      model, tone(40), 0.0f, [&](int percent) { percents.push_back(percent); },
      [&](std::string_view text, int64_t start_ms, int64_t end_ms) {
        announced.push_back({std::string(text), start_ms, end_ms});
      });
  ASSERT_TRUE(segments) << segments.error().text();
  // Windows of 29 s and 11 s.
  const std::vector<Segment> expected = {{"Hello world.", 0, 1000},
                                         {"Second part.", 1500, 2500},
                                         {"Hello world.", 29000, 30000},
                                         {"Second part.", 30500, 31500}};
  EXPECT_EQ(*segments, expected);
  EXPECT_EQ(percents, (std::vector<int>{50, 100}));
  ASSERT_EQ(announced.size(), 4u);
  EXPECT_EQ(announced[3].text, " Second part.");  // as the engine gave it: the callbacks trim
  EXPECT_EQ(announced[3].start_ms, 30500);
  EXPECT_EQ(announced[3].end_ms, 31500);
  // The model passed its check in a child process and is remembered.
  EXPECT_TRUE(std::filesystem::exists(dir / "encoder.onnx.verified"));
}

TEST(WhisperEngine, WindowsAreCutInThePauseTheDetectorFinds) {
  test::TempDir dir;
  const auto model = test::write_tiny_whisper_model(dir.path());
  const std::vector<std::vector<float>> phrases = {
      test::synthesized_speech(dir.path(), "the quarterly numbers look better than expected"),
      test::synthesized_speech(dir.path(), "we should ship the release before the holidays")};
  std::size_t next = 0;
  // Speech to 20 s, 1.5 s of silence, speech to 40 s.
  auto samples = test::speak_in_turn(phrases, 20 * 16000, next);
  samples.resize(samples.size() + 24000, 0.0f);
  test::place(samples, test::speak_in_turn(phrases, 18500 * 16, next), samples.size());

  auto segments = transcribe_at_temp(model, samples, 0.0f, nullptr, nullptr);
  ASSERT_TRUE(segments) << segments.error().text();
  ASSERT_EQ(segments->size(), 4u);
  // The second window starts inside the silence, not at the 29 s limit.
  const int64_t second_window = (*segments)[2].start_ms;
  EXPECT_GT(second_window, 20000);
  EXPECT_LT(second_window, 21500);
  EXPECT_EQ((*segments)[3].start_ms, second_window + 1500);
}

TEST(WhisperEngine, LastSegmentWithoutClosingTimestampLastsToTheWindowsEnd) {
  test::TempDir dir;
  const auto model = test::write_tiny_whisper_model(dir.path(), true);
  auto segments = transcribe_at_temp(model, tone(35), 0.0f, nullptr, nullptr);
  ASSERT_TRUE(segments) << segments.error().text();
  const std::vector<Segment> expected = {{"Hello world.", 0, 1000},
                                         {"Second part.", 1500, 29000},
                                         {"Hello world.", 29000, 30000},
                                         {"Second part.", 30500, 35000}};
  EXPECT_EQ(*segments, expected);
}

// Windows decoded at once, and any number of engine threads, give what one window at a time gives, in order.
// The last segment of each window lasts to its end, so results given to the wrong window would show.
TEST(WhisperEngine, ParallelismLeavesSegmentsProgressAndAnnouncementsAsTheyAre) {
  test::TempDir dir;
  const auto model = test::write_tiny_whisper_model(dir.path(), true);
  const auto samples = tone(100);  // windows of 29, 29, 29 and 13 s
  std::vector<Segment> expected;
  for (const auto& [start, end] : {std::pair{0, 29000}, {29000, 58000}, {58000, 87000}, {87000, 100000}}) {
    expected.push_back({"Hello world.", start, start + 1000});
    expected.push_back({"Second part.", start + 1500, end});
  }
  for (const Parallelism parallelism :
       {Parallelism{1, 1}, {2, 2}, {4, 8}, {1, 1, Decoder::engine}, {4, 8, Decoder::engine}}) {
    SCOPED_TRACE(testing::Message() << parallelism.threads << " threads, " << parallelism.windows_at_once
                                    << " windows at once, " << (parallelism.decoder == Decoder::own ? "our" : "the engine's")
                                    << " decoder");
    std::vector<int> percents;
    std::vector<int64_t> announced_starts;
    auto segments = transcribe_spread(
        model, samples, 0.0f, parallelism, [&](int percent) { percents.push_back(percent); },
        [&](std::string_view, int64_t start_ms, int64_t) { announced_starts.push_back(start_ms); });
    ASSERT_TRUE(segments) << segments.error().text();
    EXPECT_EQ(*segments, expected);
    EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 100}));
    std::vector<int64_t> starts;
    for (const auto& segment : expected) starts.push_back(segment.start_ms);
    EXPECT_EQ(announced_starts, starts);
  }
}

// Our own decoding loop reads a pass of speech in several windows as the engine does, on a model whose words are
// read off the features.
TEST(WhisperEngine, OwnDecoderReadsWhatTheEngineReads) {
  test::TempDir dir;
  const auto model = test::write_mel_whisper_model(dir / "model");
  const std::vector<std::vector<float>> phrases = {
      test::synthesized_speech(dir.path(), "the quarterly numbers look better than expected"),
      test::synthesized_speech(dir.path(), "we should ship the release before the holidays")};
  std::size_t next = 0;
  const auto samples = test::speak_in_turn(phrases, 70 * 16000, next);
  std::vector<std::vector<Segment>> passes;
  for (Decoder decoder : {Decoder::engine, Decoder::own}) {
    auto segments = transcribe_spread(model, samples, 0.0f, {4, 2, decoder}, nullptr, nullptr);
    ASSERT_TRUE(segments) << segments.error().text();
    passes.push_back(std::move(*segments));
  }
  EXPECT_GE(passes[0].size(), 3u);
  EXPECT_EQ(passes[1], passes[0]);
}

// A model our own loop cannot open (its decoder's offset named otherwise) is read by the engine's recognizer,
// which feeds the decoder's inputs in their order: the pass gives the model's segments, and says why.
TEST(WhisperEngine, APassOurLoopCannotOpenIsReadByTheEnginesRecognizer) {
  test::TempDir dir;
  const auto model = test::write_tiny_whisper_model(dir.path(), false, test::TinyDecoder::renamed_offset);
  auto segments = transcribe_spread(model, tone(3), 0.0f, {2, 1, Decoder::own}, nullptr, nullptr);
  ASSERT_TRUE(segments) << segments.error().text();
  EXPECT_EQ(*segments, (std::vector<Segment>{{"Hello world.", 0, 1000}, {"Second part.", 1500, 2500}}));

  const auto output = test::run_process({std::string(MINUTARI_PROBE_DIR) + "/whisper_pass_probe", model.encoder,
                                         model.decoder, model.tokens},
                                        {{"MINUTARI_LOG", "info"}, {"NO_COLOR", "1"}});
  EXPECT_EQ(output.exit_code, 0);
  EXPECT_THAT(output.out, ::testing::HasSubstr("our decoding loop cannot read this model, sherpa-onnx's recognizer "
                                               "reads it instead: open the decoder: the decoder has no input named "
                                               "offset"));
  EXPECT_EQ(output.err, "");
}

// A model in a library under a folder named in Latin-1 is opened by its bytes, by our own decoding loop and by
// the engine's recognizer alike.
TEST(WhisperEngine, AModelUnderAFolderNamedInLatin1IsRead) {
  test::TempDir dir;
  for (const auto decoder : {test::TinyDecoder::by_token, test::TinyDecoder::renamed_offset}) {
    const auto folder = dir / ("donn\xe9" "es" + std::to_string(static_cast<int>(decoder)));
    std::filesystem::create_directories(folder);
    const auto model = test::write_tiny_whisper_model(folder, false, decoder);
    auto segments = transcribe_spread(model, tone(3), 0.0f, {2, 1, Decoder::own}, nullptr, nullptr);
    ASSERT_TRUE(segments) << segments.error().text();
    EXPECT_EQ(*segments, (std::vector<Segment>{{"Hello world.", 0, 1000}, {"Second part.", 1500, 2500}}));
  }
}

// The engine's own lines never reach either output stream, neither from the model check's child nor from the
// pass itself.
TEST(WhisperEngine, PassWritesNothingOfTheEngineToEitherStream) {
  test::TempDir dir;
  const auto model = test::write_tiny_whisper_model(dir.path());
  const auto output = test::run_process({std::string(MINUTARI_PROBE_DIR) + "/whisper_pass_probe", model.encoder,
                                         model.decoder, model.tokens},
                                        {{"MINUTARI_LOG", "info"}});
  EXPECT_EQ(output.exit_code, 0);
  EXPECT_EQ(output.out, "");
  EXPECT_EQ(output.err, "");
}

}  // namespace
}  // namespace minutari::transcribe::whisper
