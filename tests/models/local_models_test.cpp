#include "core/models/local_models.hpp"

#include "core/paths.hpp"
#include "core/settings.hpp"
#include "tests/support/env.hpp"
#include "tests/support/kept_settings.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace minutari::models::local_llm {
namespace {

namespace fs = std::filesystem;

class LocalModels : public ::testing::Test, protected test::ModelHome {
 protected:
  static void select(settings::QwenModel variant) {
    ASSERT_TRUE(settings::update([&](settings::Settings& chosen) { chosen.qwen_model = variant; }));
  }

  test::KeptSettings kept_settings;
};

TEST_F(LocalModels, TableRowsFollowTheSettingsCodesAndThePublishersAddresses) {
  test::ScopedEnv production{"MINUTARI_MODEL_BASE_URL", std::nullopt};
  std::set<std::string_view> names;
  for (const auto& spec : local_models) {
    const std::string address = address_for(spec.file);
    EXPECT_TRUE(address.starts_with("https://huggingface.co/")) << address;
    EXPECT_TRUE(address.ends_with("/resolve/main/" + std::string(spec.file.name))) << address;
    EXPECT_EQ(spec.source, "local-" + std::string(spec.variant_id));
    names.insert(spec.file.name);
  }
  EXPECT_EQ(names.size(), variant_count);
  EXPECT_EQ(local_models[1].variant_id, "qwen2.5-3b-instruct-q4_k_m");
  EXPECT_EQ(local_models[1].template_flag, 0U);
  EXPECT_EQ(local_models[3].file.name, "gemma-3-1b-it-Q4_K_M.gguf");
  EXPECT_EQ(local_models[3].variant_id, "gemma-3-1b-it-q4_k_m");
  EXPECT_EQ(local_models[3].template_flag, 1U);
  EXPECT_EQ(local_models[6].file.floor, 16'546'404'736U);
  EXPECT_EQ(local_models[6].memory, 20'000'000'000U);
}

TEST_F(LocalModels, StatusIsReadyFromTheFloorUpAndFollowsTheDisk) {
  const auto& gemma = local_models[3].file;
  test::place_model_file(gemma, -1);
  EXPECT_EQ(variant_status(3), variant_absent);
  EXPECT_EQ(variant_size_bytes(3), gemma.floor - 1);
  test::place_model_file(gemma);
  EXPECT_EQ(variant_status(3), variant_ready);
  EXPECT_EQ(variant_progress(3), 1.0F);

  test::remove_model_file(gemma);
  EXPECT_EQ(variant_status(3), variant_absent);
  EXPECT_EQ(variant_progress(3), 1.0F) << "progress stays until a download starts";
  EXPECT_EQ(variant_size_bytes(3), 0U);
}

TEST_F(LocalModels, DownloadOfACompleteFileEndsAtOnceWithoutTheNetwork) {
  test::place_model_file(local_models[0].file);
  ASSERT_TRUE(start_variant_download(0));
  ASSERT_TRUE(test::wait_until([] { return variant_status(0) != variant_downloading; }));
  EXPECT_EQ(variant_status(0), variant_ready);
  EXPECT_EQ(variant_progress(0), 1.0F);
  EXPECT_EQ(host.requests(remote_path(local_models[0].file)), 0);
}

TEST_F(LocalModels, SecondDownloadOfTheSameVariantIsRefusedWhileOthersMayRun) {
  // Held, then cut short: the transfer fails quickly once let go.
  host.serve(remote_path(local_models[2].file), {.size = local_models[2].file.floor + 1, .cut_at = 10});
  host.hold();
  ASSERT_TRUE(start_variant_download(2));
  ASSERT_TRUE(test::wait_until([&] { return host.requests(remote_path(local_models[2].file)) == 1; }));
  EXPECT_EQ(variant_status(2), variant_downloading);
  const auto again = start_variant_download(2);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "local model qwen2.5-7b-instruct-q4_k_m download already in progress");
  EXPECT_TRUE(start_variant_download(4));

  host.release();
  ASSERT_TRUE(test::wait_until([] { return variant_status(2) != variant_downloading; }));
  ASSERT_TRUE(test::wait_until([] { return variant_status(4) != variant_downloading; }));
  EXPECT_EQ(variant_status(2), variant_failed);
  EXPECT_FALSE(fs::exists(temporary_path_for(paths::models_dir().value() / local_models[2].file.name)));
}

TEST_F(LocalModels, FailedDownloadStaysFailedUntilTheNextStart) {
  ASSERT_TRUE(start_variant_download(5));
  ASSERT_TRUE(test::wait_until([] { return variant_status(5) != variant_downloading; }));
  EXPECT_EQ(variant_status(5), variant_failed);
  EXPECT_EQ(variant_last_error(5), "model HTTP status: 404 Not Found");

  test::place_model_file(local_models[5].file);
  EXPECT_EQ(variant_status(5), variant_failed);
  ASSERT_TRUE(start_variant_download(5));
  ASSERT_TRUE(test::wait_until([] { return variant_status(5) != variant_downloading; }));
  EXPECT_EQ(variant_status(5), variant_ready);
  EXPECT_EQ(variant_last_error(5), "");
}

TEST_F(LocalModels, DownloadOnDemandFetchesTheSelectedVariantOnly) {
  select(settings::QwenModel::gemma3_1b);
  EXPECT_EQ(model_status(), variant_absent);
  const auto failed = ensure_qwen_on_disk(3);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "download gemma-3-1b-it-q4_k_m: model HTTP status: 404 Not Found");
  EXPECT_EQ(model_status(), variant_failed);
  EXPECT_EQ(model_last_error(), "model HTTP status: 404 Not Found") << "the settings show the cause alone";
  EXPECT_EQ(host.requests(remote_path(local_models[3].file)), 1);

  test::place_model_file(local_models[3].file);
  EXPECT_EQ(ensure_qwen_on_disk(3).value(), paths::models_dir().value() / "gemma-3-1b-it-Q4_K_M.gguf");
  EXPECT_EQ(model_status(), variant_ready);
  EXPECT_EQ(model_progress(), 1.0F);
  EXPECT_EQ(host.requests(remote_path(local_models[3].file)), 1);
}

}  // namespace
}  // namespace minutari::models::local_llm
