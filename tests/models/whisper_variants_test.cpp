#include "core/models/whisper_variants.hpp"

#include "core/paths.hpp"
#include "tests/support/env.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace minutari::models {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ModelVariants : public ::testing::Test, protected test::ModelHome {};

TEST_F(ModelVariants, ProductionAddressesAreHttps) {
  test::ScopedEnv production{"MINUTARI_MODEL_BASE_URL", std::nullopt};
  std::vector<ModelFile> files{segmentation_model.file};
  for (const auto& spec : whisper_models) std::ranges::copy(files_of(spec), std::back_inserter(files));
  for (const auto& spec : embedding_models) files.push_back(spec.file);
  for (const auto& file : files) EXPECT_TRUE(address_for(file).starts_with("https://")) << address_for(file);
  EXPECT_EQ(address_for(whisper_models[0].encoder),
            "https://huggingface.co/csukuangfj/sherpa-onnx-whisper-turbo/resolve/main/turbo-encoder.int8.onnx");
  EXPECT_EQ(address_for(segmentation_model.file),
            "https://huggingface.co/csukuangfj/sherpa-onnx-pyannote-segmentation-3-0/resolve/main/model.onnx");
  EXPECT_EQ(address_for(embedding_models[3].file),
            "https://github.com/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models/"
            "3dspeaker_speech_campplus_sv_zh-cn_16k-common.onnx");
  // The fallback order relies on memory needs; the larger export of each model needs more.
  EXPECT_LT(whisper_models[0].memory, whisper_models[1].memory);
  EXPECT_LT(whisper_models[2].memory, whisper_models[3].memory);
}

TEST_F(ModelVariants, NoTwoVariantsShareALocalFile) {
  // A variant that fails the model check loses its files; a sibling must keep all of its own.
  std::set<std::string_view> names;
  std::size_t count = 0;
  for (const auto& spec : whisper_models) {
    for (const auto& file : files_of(spec)) {
      names.insert(file.name);
      ++count;
    }
  }
  EXPECT_EQ(names.size(), count);
  // The copies still come from the one remote table.
  test::ScopedEnv production{"MINUTARI_MODEL_BASE_URL", std::nullopt};
  EXPECT_EQ(address_for(whisper_models[1].tokens), address_for(whisper_models[0].tokens));
  EXPECT_EQ(address_for(whisper_models[3].tokens), address_for(whisper_models[2].tokens));
}

TEST_F(ModelVariants, StatusFollowsTheFilesOnDisk) {
  EXPECT_EQ(variant_status(2), variant_absent);

  test::place_whisper_variant(2);
  EXPECT_EQ(variant_status(2), variant_ready);
  EXPECT_EQ(variant_progress(2), 1.0F);

  // One file one byte under its floor, then one file missing.
  test::place_model_file(whisper_models[2].decoder, -1);
  EXPECT_EQ(variant_status(2), variant_absent);
  test::place_model_file(whisper_models[2].decoder);
  EXPECT_EQ(variant_status(2), variant_ready);
  test::remove_model_file(whisper_models[2].tokens);
  EXPECT_EQ(variant_status(2), variant_absent);
}

TEST_F(ModelVariants, FullPrecisionVariantsNeedTheirExternalWeights) {
  test::place_whisper_variant(3);
  EXPECT_EQ(variant_status(3), variant_ready);
  test::remove_model_file(whisper_models[3].external_weights[1]);
  EXPECT_EQ(variant_status(3), variant_absent);
}

TEST_F(ModelVariants, SizeIsTheBytesOnDiskWithoutFloorTest) {
  EXPECT_EQ(variant_size_bytes(1), 0u);
  test::place_model_file(whisper_models[1].encoder, -100);
  test::place_model_file(whisper_models[1].external_weights[0]);
  EXPECT_EQ(variant_size_bytes(1), whisper_models[1].encoder.floor - 100 + whisper_models[1].external_weights[0].floor);
}

TEST_F(ModelVariants, SmallerReadyVariantsLargestMemoryFirst) {
  EXPECT_THAT(smaller_ready_variants(3), IsEmpty());
  test::place_whisper_variant(0);
  test::place_whisper_variant(2);
  EXPECT_THAT(smaller_ready_variants(3), ElementsAre(2, 0));
  EXPECT_THAT(smaller_ready_variants(2), ElementsAre(0));
  EXPECT_THAT(smaller_ready_variants(0), IsEmpty());

  test::place_whisper_variant(1);
  EXPECT_THAT(smaller_ready_variants(1), ElementsAre(0));
  EXPECT_THAT(smaller_ready_variants(9), ElementsAre(1, 0));
  // The full-precision turbo export needs more memory than the quantised large-v3 one.
  EXPECT_THAT(smaller_ready_variants(3), ElementsAre(1, 2, 0));

  test::remove_model_file(whisper_models[0].encoder);
  EXPECT_THAT(smaller_ready_variants(3), ElementsAre(1, 2));
}

TEST_F(ModelVariants, DownloadFetchesTheMissingFilesAndEndsReady) {
  const auto& spec = whisper_models[0];
  test::place_model_file(spec.encoder);
  test::place_model_file(spec.decoder);
  test::serve_model_file(host, spec.tokens);
  host.hold();
  EXPECT_EQ(variant_status(0), variant_absent);

  ASSERT_TRUE(start_variant_download(0));
  EXPECT_EQ(variant_status(0), variant_downloading);
  ASSERT_TRUE(test::wait_until([&] { return host.requests(remote_path(spec.tokens)) == 1; }));
  // The complete files count by their share of the variant's bytes.
  const double complete_share = double(spec.encoder.floor + spec.decoder.floor) /
                                double(spec.encoder.floor + spec.decoder.floor + spec.tokens.floor);
  EXPECT_NEAR(variant_progress(0), complete_share, 1e-6);

  const auto again = start_variant_download(0);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "whisper model large-v3-turbo-q5_0 download already in progress");

  host.release();
  ASSERT_TRUE(test::wait_until([] { return variant_status(0) != variant_downloading; }));
  EXPECT_EQ(variant_status(0), variant_ready);
  EXPECT_EQ(variant_progress(0), 1.0F);
  EXPECT_EQ(variant_last_error(0), "");
  EXPECT_EQ(host.requests(remote_path(spec.tokens)), 1);
  EXPECT_EQ(host.requests(remote_path(spec.encoder)), 0);
  EXPECT_TRUE(test::holds_model_body(paths::models_dir().value() / spec.tokens.name, test::served_size(spec.tokens)));
}

TEST_F(ModelVariants, FailedDownloadKeepsItsMessageUntilTheNextStart) {
  ASSERT_TRUE(start_variant_download(2));
  ASSERT_TRUE(test::wait_until([] { return variant_status(2) != variant_downloading; }));
  EXPECT_EQ(variant_status(2), variant_failed);
  EXPECT_EQ(variant_last_error(2), "model HTTP status: 404 Not Found");

  // Failed stays failed whatever the disk holds, until a new start.
  test::place_whisper_variant(2);
  EXPECT_EQ(variant_status(2), variant_failed);
  ASSERT_TRUE(start_variant_download(2));
  ASSERT_TRUE(test::wait_until([] { return variant_status(2) != variant_downloading; }));
  EXPECT_EQ(variant_status(2), variant_ready);
  EXPECT_EQ(variant_last_error(2), "");
}

TEST_F(ModelVariants, AJobThatNeedsTheVariantNowLeavesItsStateAsADownloadWould) {
  // The host has none of variant 2's files: the job's failure is the variant's, with its reason.
  const auto failed = ensure_variant_for_use(2, [](float) {});
  ASSERT_FALSE(failed);
  EXPECT_EQ(variant_status(2), variant_failed);
  EXPECT_EQ(variant_last_error(2), "model HTTP status: 404 Not Found");

  const auto& spec = whisper_models[0];
  test::place_model_file(spec.encoder);
  test::place_model_file(spec.decoder);
  test::serve_model_file(host, spec.tokens);
  float seen = 0.0F;
  ASSERT_TRUE(ensure_variant_for_use(0, [&](float fraction) { seen = fraction; }));
  EXPECT_EQ(seen, 1.0F);
  EXPECT_EQ(variant_status(0), variant_ready);
  EXPECT_EQ(variant_progress(0), 1.0F);
  EXPECT_EQ(variant_last_error(0), "");
}

TEST_F(ModelVariants, ADownloadWhoseThreadCannotStartIsFailedWithTheReason) {
  // Nothing will ever finish such a download: it must not stay "downloading" or fall back to "absent".
  const auto probe = test::run_process({std::string(MINUTARI_PROBE_DIR) + "/model_spawn_probe"});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  EXPECT_EQ(probe.out,
            "whisper start: spawn whisper model large-v3-q5_0 download thread: Resource temporarily unavailable\n"
            "code: 3\n"
            "last error: spawn whisper model large-v3-q5_0 download thread: Resource temporarily unavailable\n"
            "whisper start again: spawn whisper model large-v3-q5_0 download thread: Resource temporarily unavailable\n"
            "local start: spawn local model qwen2.5-7b-instruct-q4_k_m download thread: Resource temporarily unavailable\n"
            "code: 3\n"
            "last error: spawn local model qwen2.5-7b-instruct-q4_k_m download thread: Resource temporarily unavailable\n");
}

}  // namespace
}  // namespace minutari::models
