#include "core/transcribe/fallback.hpp"

#include "core/log.hpp"
#include "core/transcribe/state.hpp"
#include "tests/support/env.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/pulse_fixtures.hpp"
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
    corrupt = {3, "large-v3", write_garbage(dir / "v3")};
    turbo_q8 = {1, "large-v3-turbo-q8_0", test::write_tiny_whisper_model(dir / "v1")};
    turbo_q5 = {0, "large-v3-turbo-q5_0", test::write_tiny_whisper_model(dir / "v0")};
  }
  std::string log_lines() const { return out.text(); }

  static ModelFiles write_garbage(const fs::path& folder) {
    fs::create_directories(folder);
    ModelFiles files{folder / "encoder.onnx", folder / "decoder.onnx", folder / "tokens.txt", {}};
    test::write_file(files.encoder, std::string(3000, '\x13'));
    test::write_file(files.decoder, std::string(3000, '\x7e'));
    test::write_file(files.tokens, "SGVsbG8= 0\n");
    return files;
  }

  test::CapturedStdout out;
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

// The other side's recognition over the library's models folder.
class OtherSideFallback : public ::testing::Test {
 protected:
  void SetUp() override { log::init_logging(); }
  std::string log_lines() const { return out.text(); }

  // The tiny model under the variant's file names; its weight files are never opened, so any bytes do.
  void install_tiny_model(uint8_t variant) {
    test::TempDir source;
    const auto tiny = test::write_tiny_whisper_model(source.path());
    const auto files = model_files_for(variant);
    ASSERT_TRUE(files) << files.error().text();
    fs::copy_file(tiny.encoder, files->encoder, fs::copy_options::overwrite_existing);
    fs::copy_file(tiny.decoder, files->decoder, fs::copy_options::overwrite_existing);
    fs::copy_file(tiny.tokens, files->tokens, fs::copy_options::overwrite_existing);
    for (const auto& weights : files->weights) test::write_file(weights, "weights");
  }

  test::CapturedStdout out;
  test::TempDir library;
  test::ScopedEnv data_home{"XDG_DATA_HOME", library.path().string()};
  const std::vector<float> samples = std::vector<float>(5 * 16000, 0.01f);
};

TEST_F(OtherSideFallback, NoSamplesGiveTheRequestedVariantWithoutTouchingTheDisk) {
  auto recognised = transcribe_with_fallback(3, {});
  ASSERT_TRUE(recognised);
  EXPECT_TRUE(recognised->segments.empty());
  EXPECT_EQ(recognised->variant, 3);
  EXPECT_TRUE(fs::is_empty(library.path()));
}

TEST_F(OtherSideFallback, RequestedVariantIsTriedFirstEvenWhenNotReadyAndFeedsProgressAndPreview) {
  install_tiny_model(3);  // far below its floors: not ready, still tried first
  auto recognised = transcribe_with_fallback(3, samples);
  ASSERT_TRUE(recognised) << recognised.error().text();
  EXPECT_EQ(recognised->variant, 3);
  EXPECT_EQ(recognised->segments, tiny_model_says);
  EXPECT_FLOAT_EQ(progress(), 1.0f);
  EXPECT_EQ(current_text(), "Second part.");
  EXPECT_EQ(position_ms(), 2500u);
}

TEST_F(OtherSideFallback, FailingVariantFallsBackToReadySmallerOnesAndReturnsTheLastError) {
  install_tiny_model(3);
  test::write_file(model_files_for(3)->encoder, std::string(5000, '\x42'));
  // Ready by size; zeros the engine can't open. Variant 2 is not ready and is never tried.
  test::place_whisper_variant(0);
  test::place_whisper_variant(1);
  auto recognised = transcribe_with_fallback(3, samples);
  ASSERT_FALSE(recognised);
  const auto turbo_encoder = model_files_for(0)->encoder;
  EXPECT_EQ(recognised.error().text(), "WhisperContext::new: model file is corrupt: " + turbo_encoder.string());
  const auto lines = log_lines();
  std::size_t previous = 0;
  for (const char* model_id : {"large-v3", "large-v3-turbo-q8_0", "large-v3-turbo-q5_0"}) {
    const auto at =
        lines.find("whisper " + std::string(model_id) + " failed: WhisperContext::new: model file is corrupt: ");
    ASSERT_NE(at, std::string::npos) << model_id << "\n" << lines;
    EXPECT_GE(at, previous) << model_id;
    previous = at;
  }
  EXPECT_EQ(lines.find("whisper large-v3-q5_0 failed"), std::string::npos);
}

}  // namespace
}  // namespace minutari::transcribe::whisper
