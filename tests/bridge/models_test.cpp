// The model calls of the settings window through the wrappers.
#include "minutari_core.hpp"

#include "core/models/local_models.hpp"
#include "core/settings.hpp"
#include "tests/bridge/live_handles.hpp"
#include "tests/support/model_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace minutari::test {
namespace {

class ModelsTest : public LiveHandlesTest, protected ModelHome {};

TEST_F(ModelsTest, VariantCodesOutOfRangeMeanTheDefaultVariant) {
  place_model_file(models::local_llm::local_models[1].file);
  for (uint8_t code : {7, 255}) {
    EXPECT_EQ(ffi::qwen_variant_status(code), ffi::qwen_variant_status(1)) << int(code);
    EXPECT_EQ(ffi::qwen_variant_size_bytes(code), ffi::qwen_variant_size_bytes(1)) << int(code);
  }
  EXPECT_EQ(ffi::qwen_variant_status(1), 2);
  EXPECT_EQ(ffi::qwen_variant_status(0), 0);
  EXPECT_EQ(ffi::qwen_variant_required_ram_bytes(6), 20'000'000'000);
  EXPECT_EQ(ffi::qwen_variant_required_ram_bytes(7), 3'000'000'000);
  EXPECT_EQ(ffi::whisper_variant_required_ram_bytes(0), 1'500'000'000);
}

TEST_F(ModelsTest, TheSelectedLocalModelIsTheOneMeasured) {
  const auto& gemma = models::local_llm::local_models[3].file;
  place_model_file(gemma);
  ASSERT_TRUE(settings::update([](settings::Settings& s) { s.qwen_model = settings::QwenModel::gemma3_1b; }));
  EXPECT_EQ(ffi::local_model_size_bytes(), static_cast<int64_t>(gemma.floor));
  EXPECT_EQ(ffi::local_model_status(), 2);

  ASSERT_TRUE(settings::update([](settings::Settings& s) { s.qwen_model = settings::QwenModel::medium3_b; }));
  EXPECT_EQ(ffi::local_model_size_bytes(), 0);
  EXPECT_EQ(ffi::local_model_status(), 0);
  EXPECT_EQ(ffi::local_model_last_error().toString(), "");
}

}  // namespace
}  // namespace minutari::test
