#include "core/models/prefetch.hpp"

#include "core/models/whisper_variants.hpp"
#include "core/paths.hpp"
#include "core/settings.hpp"
#include "tests/support/env.hpp"
#include "tests/support/kept_settings.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <thread>

namespace minutari::models {
namespace {

namespace fs = std::filesystem;

uint8_t prefetch_code() {
  auto& state = DOWNLOAD_STATE();
  const std::lock_guard guard(state.mutex);
  return state.code;
}

float prefetch_progress() { return std::bit_cast<float>(DOWNLOAD_PROGRESS_BITS().load()); }

class ModelPrefetch : public ::testing::Test, protected test::ModelHome {
 protected:
  // Whisper variant 0 with only its token table missing, and speaker row 2.
  void SetUp() override {
    test::place_model_file(whisper.encoder);
    test::place_model_file(whisper.decoder);
    for (const auto* file : {&whisper.tokens, &segmentation_model.file, &speaker.file}) {
      test::serve_model_file(host, *file);
    }
  }

  // The prefetch's state is the process's: the next case finds it idle, as a fresh process has it.
  void TearDown() override {
    auto& state = DOWNLOAD_STATE();
    const std::lock_guard guard(state.mutex);
    state.code = prefetch_idle;
    state.last_error.reset();
    DOWNLOAD_PROGRESS_BITS().store(0);
  }

  const WhisperModelSpec& whisper = whisper_models[0];
  const EmbeddingModelSpec& speaker = embedding_models[2];
  test::KeptSettings kept_settings;
};

TEST_F(ModelPrefetch, RunsThroughItsFilesToDoneAndReturnsTheWhisperPaths) {
  EXPECT_EQ(prefetch_code(), prefetch_idle);
  host.hold();
  Result<WhisperPaths> result = fail("not run");
  std::thread run([&] { result = prefetch(0, 2); });

  ASSERT_TRUE(test::wait_until([&] { return host.requests(remote_path(whisper.tokens)) == 1; }));
  EXPECT_EQ(prefetch_code(), prefetch_downloading);
  EXPECT_GT(prefetch_progress(), 0.92F);
  EXPECT_LT(prefetch_progress(), 0.93F);
  const auto second = prefetch(0, 2);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text(), "model download already in progress");
  EXPECT_EQ(prefetch_code(), prefetch_downloading);

  host.release();
  run.join();
  ASSERT_TRUE(result) << result.error().text();
  const fs::path models = paths::models_dir().value();
  EXPECT_EQ(result->encoder, models / "turbo-encoder.int8.onnx");
  EXPECT_EQ(result->decoder, models / "turbo-decoder.int8.onnx");
  EXPECT_EQ(result->tokens, models / "turbo-tokens.txt");
  EXPECT_EQ(prefetch_code(), prefetch_done);
  EXPECT_EQ(prefetch_progress(), 1.0F);
  EXPECT_EQ(download_last_error(), "");
  EXPECT_TRUE(
      test::holds_model_body(models / "pyannote-segmentation-3-0.onnx", test::served_size(segmentation_model.file)));
  EXPECT_TRUE(test::holds_model_body(models / speaker.file.name, test::served_size(speaker.file)));
  EXPECT_EQ(host.requests(remote_path(whisper.encoder)), 0);
}

TEST_F(ModelPrefetch, DonePrefetchAnswersAtOnceWhileItsFilesAreThere) {
  ASSERT_TRUE(prefetch(0, 2));
  DOWNLOAD_PROGRESS_BITS().store(std::bit_cast<uint32_t>(0.5F));

  const auto again = prefetch(0, 2);
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(again->tokens.filename(), "turbo-tokens.txt");
  EXPECT_EQ(prefetch_progress(), 0.5F);
  EXPECT_EQ(host.requests(remote_path(segmentation_model.file)), 1);

  // Presence alone counts, not size; a missing file starts a new run.
  test::place_model_file(segmentation_model.file, -1000);
  ASSERT_TRUE(prefetch(0, 2));
  EXPECT_EQ(host.requests(remote_path(segmentation_model.file)), 1);
  test::remove_model_file(segmentation_model.file);
  ASSERT_TRUE(prefetch(0, 2));
  EXPECT_EQ(host.requests(remote_path(segmentation_model.file)), 2);
  EXPECT_EQ(prefetch_code(), prefetch_done);
  EXPECT_EQ(prefetch_progress(), 1.0F);
}

TEST_F(ModelPrefetch, FailedFileStopsTheRunAndTheNextRunSkipsCompleteFiles) {
  const auto failed = prefetch(0, 4);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "model HTTP status: 404 Not Found");
  EXPECT_EQ(prefetch_code(), prefetch_failed);
  EXPECT_EQ(download_last_error(), "model HTTP status: 404 Not Found");
  EXPECT_NEAR(prefetch_progress(), 0.95F, 1e-6);
  EXPECT_EQ(variant_status(0), variant_ready);

  test::serve_model_file(host, embedding_models[4].file);
  ASSERT_TRUE(prefetch(0, 4));
  EXPECT_EQ(prefetch_code(), prefetch_done);
  EXPECT_EQ(download_last_error(), "");
  EXPECT_EQ(host.requests(remote_path(whisper.tokens)), 1);
  EXPECT_EQ(host.requests(remote_path(segmentation_model.file)), 1);
}

TEST_F(ModelPrefetch, FailedWhisperFileTriesNothingFurther) {
  test::remove_model_file(whisper.encoder);
  const auto failed = prefetch(0, 2);
  ASSERT_FALSE(failed);
  EXPECT_EQ(download_last_error(), "model HTTP status: 404 Not Found");
  EXPECT_EQ(host.requests(remote_path(segmentation_model.file)), 0);
  EXPECT_EQ(host.requests(remote_path(speaker.file)), 0);
}

TEST_F(ModelPrefetch, DefaultPrefetchFetchesWhatTheSettingsChoose) {
  ASSERT_TRUE(settings::update([](settings::Settings& chosen) {
    chosen.whisper_model = settings::WhisperModel::turbo_q5;
    chosen.diarization_model = settings::DiarizationModel::campplus;
  }));
  const auto fetched = prefetch_default();
  ASSERT_TRUE(fetched) << fetched.error().text();
  EXPECT_EQ(fetched->encoder.filename(), "turbo-encoder.int8.onnx");
  EXPECT_EQ(host.requests(remote_path(speaker.file)), 1);
  EXPECT_EQ(host.requests(remote_path(embedding_models[0].file)), 0);

  EXPECT_EQ(active_variant(), 0);
  ASSERT_TRUE(
      settings::update([](settings::Settings& chosen) { chosen.whisper_model = settings::WhisperModel::large_f16; }));
  EXPECT_EQ(active_variant(), 3);
}

}  // namespace
}  // namespace minutari::models
