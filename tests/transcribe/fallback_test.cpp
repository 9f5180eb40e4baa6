#include "core/transcribe/fallback.hpp"

#include "core/log.hpp"
#include "tests/support/scripted_recogniser.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_whisper.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace minutari::transcribe::whisper {
namespace {

namespace fs = std::filesystem;

// Variant folders of the tiny model; "large-v3" holds garbage the engine would abort on.
class Fallback : public ::testing::Test {
 protected:
  void SetUp() override {
    log::init_logging();
    ::testing::internal::CaptureStdout();
    corrupt = {3, "large-v3", write_garbage(dir / "v3")};
    turbo_q8 = {1, "large-v3-turbo-q8_0", test::write_tiny_whisper_model(dir / "v1")};
    turbo_q5 = {0, "large-v3-turbo-q5_0", test::write_tiny_whisper_model(dir / "v0")};
  }
  std::string log_lines() { return ::testing::internal::GetCapturedStdout(); }

  static ModelFiles write_garbage(const fs::path& folder) {
    fs::create_directories(folder);
    ModelFiles files{folder / "encoder.onnx", folder / "decoder.onnx", folder / "tokens.txt", {}};
    test::write_file(files.encoder, std::string(3000, '\x13'));
    test::write_file(files.decoder, std::string(3000, '\x7e'));
    test::write_file(files.tokens, "SGVsbG8= 0\n");
    return files;
  }

  test::TempDir dir;
  Candidate corrupt, turbo_q8, turbo_q5;
  const std::vector<float> samples = std::vector<float>(5 * 16000, 0.01f);
};

const std::vector<Segment> tiny_model_says = {{"Hello world.", 0, 1000}, {"Second part.", 1500, 2500}};

TEST_F(Fallback, CorruptRequestedVariantFallsBackToTheNextCandidate) {
  const std::vector<Candidate> candidates = {corrupt, turbo_q8, turbo_q5};
  int last_percent = -1;
  auto recognised = recognise_with_fallback(engine(), candidates, samples,
                                            [&](int percent) { last_percent = percent; }, nullptr);
  ASSERT_TRUE(recognised) << recognised.error().text();
  EXPECT_EQ(recognised->variant, 1);
  EXPECT_EQ(recognised->segments, tiny_model_says);
  EXPECT_EQ(last_percent, 100);
  const auto lines = log_lines();
  EXPECT_NE(lines.find("whisper large-v3 failed: WhisperContext::new: model file is corrupt: " +
                       corrupt.files.encoder.string()),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("whisper fell back: large-v3 failed, transcribed with large-v3-turbo-q8_0"), std::string::npos)
      << lines;
  EXPECT_FALSE(fs::exists(corrupt.files.encoder));
}

TEST_F(Fallback, EveryFailureIsLoggedAndTheLastCandidateCanServe) {
  fs::remove(turbo_q8.files.decoder);
  const std::vector<Candidate> candidates = {corrupt, turbo_q8, turbo_q5};
  auto recognised = recognise_with_fallback(engine(), candidates, samples, nullptr, nullptr);
  ASSERT_TRUE(recognised) << recognised.error().text();
  EXPECT_EQ(recognised->variant, 0);
  const auto lines = log_lines();
  EXPECT_NE(lines.find("whisper large-v3-turbo-q8_0 failed: WhisperContext::new: model check: " +
                       turbo_q8.files.decoder.string() + " is missing"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("whisper fell back: large-v3 failed, transcribed with large-v3-turbo-q5_0"), std::string::npos);
}

TEST_F(Fallback, RequestedVariantThatWorksIsUsedWithoutWarnings) {
  const std::vector<Candidate> candidates = {turbo_q8, turbo_q5};
  auto recognised = recognise_with_fallback(engine(), candidates, samples, nullptr, nullptr);
  ASSERT_TRUE(recognised);
  EXPECT_EQ(recognised->variant, 1);
  EXPECT_EQ(log_lines().find("WARN"), std::string::npos);
}

TEST_F(Fallback, WhenEveryCandidateFailsTheLastErrorComesBack) {
  test::ScriptedRecogniser recogniser;
  recogniser.answers.push_back(std::unexpected(Error("first")));
  recogniser.answers.push_back(std::unexpected(Error("decoding failed").context("whisper full")));
  const std::vector<Candidate> candidates = {corrupt, turbo_q5};
  auto recognised = recognise_with_fallback(recogniser, candidates, samples, nullptr, nullptr);
  ASSERT_FALSE(recognised);
  EXPECT_EQ(recognised.error().text(), "whisper full: decoding failed");
  ASSERT_EQ(recogniser.calls.size(), 2u);
  EXPECT_EQ(recogniser.calls[1].encoder, turbo_q5.files.encoder);
  EXPECT_EQ(recogniser.calls[1].temperature, 0.0f);
  const auto lines = log_lines();
  EXPECT_NE(lines.find("whisper large-v3 failed: first"), std::string::npos);
  EXPECT_NE(lines.find("whisper large-v3-turbo-q5_0 failed: whisper full: decoding failed"), std::string::npos);
}

}  // namespace
}  // namespace minutari::transcribe::whisper
