// The real libminutari_local_llm.so on a tiny random-weight model, reached through the core's binding.
#include "core/engines/local_llm.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_llm.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>

namespace minutari::engines::local_llm {
namespace {

namespace fs = std::filesystem;

class LocalLlmLibrary : public testing::Test {
 protected:
  void SetUp() override {
    setenv(path_variable, MINUTARI_LOCAL_LLM_LIBRARY, 1);
    test::write_tiny_llm_model(model);
  }

  Result<std::string> complete(const fs::path& file, const std::string& user, uint32_t max_tokens = 8,
                               uint32_t family = 0) {
    return call_summarize(file, "You write short notes.", user, max_tokens, family);
  }

  test::TempDir temp;
  const fs::path model = temp / "tiny.gguf";
};

TEST_F(LocalLlmLibrary, CompletesInBothChatLayoutsAndRepeatsItself) {
  for (uint32_t family : {0U, 1U}) {
    const auto first = complete(model, "Alice: hello everyone.", 8, family);
    ASSERT_TRUE(first) << first.error().text();
    EXPECT_EQ(complete(model, "Alice: hello everyone.", 8, family).value(), *first) << "greedy decoding";
  }
  EXPECT_EQ(complete(model, "anything", 0).value(), "");
  EXPECT_EQ(complete(model, "anything", 8, 2).error().text(), "local-llm: unknown chat template 2");
}

TEST_F(LocalLlmLibrary, EmbedsWithTheModelsPoolingAtUnitLength) {
  const auto vector = call_embed(model, "passage: the budget was approved", 1);
  ASSERT_TRUE(vector) << vector.error().text();
  ASSERT_EQ(vector->size(), 32U);
  const float norm = std::sqrt(std::inner_product(vector->begin(), vector->end(), vector->begin(), 0.0F));
  EXPECT_NEAR(norm, 1.0F, 1e-4F);
  EXPECT_EQ(call_embed(model, "passage: the budget was approved", 1).value(), *vector);
  EXPECT_NE(call_embed(model, "query: something else", 1).value(), *vector);
  // The same loaded model answers completions and embeddings in turn.
  EXPECT_TRUE(complete(model, "hello"));
  EXPECT_EQ(call_embed(model, "passage: the budget was approved", 1).value(), *vector);
}

TEST_F(LocalLlmLibrary, DamagedOrMissingModelsAreErrorsAndTheProcessGoesOn) {
  const auto bytes = fs::file_size(model);
  fs::copy_file(model, temp / "truncated.gguf");
  fs::resize_file(temp / "truncated.gguf", bytes / 2);
  test::write_file(temp / "garbage.gguf", std::string(4096, '\x5a'));
  test::write_file(temp / "header-only.gguf", "GGUF");

  EXPECT_EQ(complete(temp / "missing.gguf", "x").error().text(),
            "local-llm: model file not found: " + (temp / "missing.gguf").string());
  for (const char* name : {"truncated.gguf", "garbage.gguf", "header-only.gguf"}) {
    const auto result = complete(temp / name, "x");
    ASSERT_FALSE(result) << name;
    EXPECT_TRUE(result.error().text().starts_with("local-llm: failed to load model " + (temp / name).string()))
        << result.error().text();
  }
  EXPECT_TRUE(call_embed(temp / "truncated.gguf", "x", 1).error().text().starts_with("local-llm embed: "));
  EXPECT_TRUE(complete(model, "still works"));
}

TEST_F(LocalLlmLibrary, PromptBeyondTheContextIsReportedInTheWordsTheSummariserWatchesFor) {
  const auto result = complete(model, std::string(3000, 'x'), 16);
  ASSERT_FALSE(result);
  const std::string text = result.error().text();
  EXPECT_NE(text.find("n_tokens"), std::string::npos) << text;
  EXPECT_NE(text.find("prompt"), std::string::npos) << text;
  EXPECT_NE(text.find("ctx"), std::string::npos) << text;
  // Room for the reply counts: a prompt that fits leaves too little for 600 tokens of reply.
  EXPECT_FALSE(complete(model, "short", 600));
}

TEST_F(LocalLlmLibrary, ReplacedModelFileIsLoadedAfresh) {
  const auto before = complete(model, "hello", 8);
  ASSERT_TRUE(before);
  fs::remove(model);
  fs::copy_file(MINUTARI_LOCAL_LLM_LIBRARY, model);
  EXPECT_FALSE(complete(model, "hello", 8)) << "a file that changed is not served from the loaded model";
}

}  // namespace
}  // namespace minutari::engines::local_llm
