#include "core/transcribe/whisper.hpp"

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace minutari::transcribe::whisper {
namespace {

constexpr std::size_t second = 16000;
constexpr std::size_t frame = 320;

// Speech everywhere except the frames [first, last).
std::vector<bool> pause_at(std::size_t total_frames, std::vector<std::pair<std::size_t, std::size_t>> pauses) {
  std::vector<bool> speech(total_frames, true);
  for (const auto& [first, last] : pauses) {
    for (std::size_t i = first; i < last; ++i) speech[i] = false;
  }
  return speech;
}

TEST(PlanWindows, CutsAtTheLongestPauseInTheSecondHalfElseAtTheLimit) {
  const std::size_t limit = 30 * second;  // any limit: the planner takes it as given
  const std::size_t frames = 70 * second / frame;
  struct Case {
    const char* name;
    std::size_t samples;
    std::vector<bool> speech;
    std::vector<Window> windows;
  };
  const std::vector<Case> cases = {
      {"nothing", 0, {}, {}},
      {"one short window", 10 * second, {}, {{0, 10 * second}}},
      {"exactly the limit", limit, {}, {{0, limit}}},
      {"no detector decisions", 70 * second, {}, {{0, limit}, {limit, 2 * limit}, {2 * limit, 70 * second}}},
      {"pause at 20 s", 70 * second, pause_at(frames, {{1000, 1010}}),
       {{0, 1005 * frame}, {1005 * frame, 1005 * frame + limit}, {1005 * frame + limit, 70 * second}}},
      {"pause in the first half only", 70 * second, pause_at(frames, {{100, 200}}),
       {{0, limit}, {limit, 2 * limit}, {2 * limit, 70 * second}}},
      {"longer pause wins", 40 * second, pause_at(frames, {{800, 830}, {1400, 1410}}),
       {{0, 815 * frame}, {815 * frame, 40 * second}}},
      {"later of equal pauses", 40 * second, pause_at(frames, {{800, 810}, {1400, 1410}}),
       {{0, 1405 * frame}, {1405 * frame, 40 * second}}},
      {"pause running past the limit counts only inside", 40 * second, pause_at(frames, {{1490, 1600}}),
       {{0, 1495 * frame}, {1495 * frame, 40 * second}}},
  };
  for (const auto& c : cases) EXPECT_EQ(plan_windows(c.samples, c.speech, limit), c.windows) << c.name;
}

TEST(PlanWindows, LoopTemperatureDecodesAThirdOfTheNormalLength) {
  EXPECT_EQ(window_limit(0.0f), 29 * second);
  EXPECT_EQ(window_limit(0.5f), 29 * second / 3);
  EXPECT_EQ(plan_windows(25 * second, {}, window_limit(0.5f)).size(), 3u);
}

TEST(TranscribeAtTemp, NoSamplesGiveNoSegmentsWithoutOpeningTheModel) {
  test::TempDir dir;
  const ModelFiles model{dir / "encoder.onnx", dir / "decoder.onnx", dir / "tokens.txt", {}};
  auto result = transcribe_at_temp(model, {}, 0.0f, nullptr, nullptr);
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_TRUE(result->empty());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TranscribeAtTemp, MissingAndCorruptModelsFailWhenOpeningTheContext) {
  test::TempDir dir;
  const ModelFiles model{dir / "encoder.onnx", dir / "decoder.onnx", dir / "tokens.txt", {}};
  const std::vector<float> samples(16000, 0.0f);
  auto missing = transcribe_at_temp(model, samples, 0.0f, nullptr, nullptr);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(),
            "WhisperContext::new: model check: " + model.encoder.string() + " is missing");

  test::write_file(model.encoder, std::string(4096, '\x7f'));
  test::write_file(model.decoder, std::string(4096, '\x01'));
  test::write_file(model.tokens, "a 0\n");
  auto corrupt = transcribe_at_temp(model, samples, 0.0f, nullptr, nullptr);
  ASSERT_FALSE(corrupt);
  EXPECT_EQ(corrupt.error().text(), "WhisperContext::new: model file is corrupt: " + model.encoder.string());
  EXPECT_FALSE(std::filesystem::exists(model.encoder));
}

}  // namespace
}  // namespace minutari::transcribe::whisper
