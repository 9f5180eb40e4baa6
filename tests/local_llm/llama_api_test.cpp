// Proves each llama.cpp and ggml declaration of local_llm/llama_api.hpp against the pinned libraries.
#include "local_llm/llama_api.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_llm.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

// Read back only here, to see the records' fields arrive.
extern "C" {
uint32_t llama_n_batch(const llama_context* ctx);
uint32_t llama_n_ubatch(const llama_context* ctx);
int32_t llama_n_threads(llama_context* ctx);
int32_t llama_n_threads_batch(llama_context* ctx);
std::size_t ggml_backend_dev_count();
}

namespace minutari::local_llm {
namespace {

constexpr unsigned char untouched = 0xA5;

// The bytes a default-parameters function writes: the record is built straight into a marked buffer, so a
// record declared too small shows as writes past its end.
template <class Record, class Function>
std::array<unsigned char, 1024> written_by(Function function) {
  alignas(16) std::array<unsigned char, 1024> buffer;
  buffer.fill(untouched);
  new (buffer.data()) Record(function());
  return buffer;
}

std::size_t last_written(const std::array<unsigned char, 1024>& buffer) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] != untouched) last = i;
  }
  return last;
}

TEST(LlamaApi, ParameterRecordsHoldEverythingTheLibraryWrites) {
  const auto model = written_by<llama_model_params>(llama_model_default_params);
  EXPECT_LT(last_written(model), sizeof(llama_model_params));
  EXPECT_GE(last_written(model), sizeof(llama_model_params) - alignof(llama_model_params));
  const auto context = written_by<llama_context_params>(llama_context_default_params);
  EXPECT_EQ(last_written(context), sizeof(llama_context_params) - 1);
}

TEST(LlamaApi, ContextDefaultsSitInTheDeclaredFields) {
  const llama_context_params params = llama_context_default_params();
  EXPECT_EQ(params.n_ctx, 512U);
  EXPECT_EQ(params.n_batch, 2048U);
  EXPECT_EQ(params.n_ubatch, 512U);
  EXPECT_EQ(params.n_seq_max, 1U);
  EXPECT_EQ(params.n_threads, 4);
  EXPECT_EQ(params.n_threads_batch, 4);
  EXPECT_EQ(params.pooling_type, LLAMA_POOLING_TYPE_UNSPECIFIED);
  EXPECT_FALSE(params.embeddings);
  EXPECT_TRUE(params.offload_kqv);
  EXPECT_EQ(params.samplers, nullptr);
  EXPECT_EQ(params.ctx_other, nullptr);
}

class LlamaModel : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ggml_backend_load_all_from_path(MINUTARI_LLAMA_DIR);
    llama_backend_init();
  }
  void SetUp() override {
    test::write_tiny_llm_model(temp / "tiny.gguf");
    model = llama_model_load_from_file((temp / "tiny.gguf").c_str(), llama_model_default_params());
    ASSERT_NE(model, nullptr);
    vocab = llama_model_get_vocab(model);
  }
  void TearDown() override {
    if (context) llama_free(context);
    llama_model_free(model);
  }

  void open_context(const llama_context_params& params) {
    context = llama_init_from_model(model, params);
    ASSERT_NE(context, nullptr);
  }

  std::vector<llama_token> tokens_of(const std::string& text, bool add_special, bool markers) {
    std::vector<llama_token> tokens(text.size() + 2);
    const int32_t count = llama_tokenize(vocab, text.data(), static_cast<int32_t>(text.size()), tokens.data(),
                                         static_cast<int32_t>(tokens.size()), add_special, markers);
    tokens.resize(static_cast<std::size_t>(std::max(count, 0)));
    return tokens;
  }

  test::TempDir temp;
  llama_model* model = nullptr;
  llama_context* context = nullptr;
  const llama_vocab* vocab = nullptr;
};

TEST_F(LlamaModel, BackEndsAndModelFactsAreReadable) {
  EXPECT_GT(ggml_backend_dev_count(), 0U);
  EXPECT_EQ(llama_model_n_ctx_train(model), 512);
  EXPECT_EQ(llama_model_n_embd(model), 32);
  EXPECT_GT(llama_model_size(model), 100'000U);
  EXPECT_LT(llama_model_size(model), std::filesystem::file_size(temp / "tiny.gguf"));
  EXPECT_EQ(llama_vocab_n_tokens(vocab), 264);
  EXPECT_TRUE(llama_vocab_is_eog(vocab, 2));
  EXPECT_FALSE(llama_vocab_is_eog(vocab, 3 + 'A'));
}

TEST_F(LlamaModel, ContextFieldsWeSetReachTheContext) {
  auto params = llama_context_default_params();
  params.n_ctx = 256;
  params.n_batch = 128;
  params.n_ubatch = 64;
  params.n_threads = 3;
  params.n_threads_batch = 2;
  params.embeddings = true;
  open_context(params);
  EXPECT_EQ(llama_n_ctx(context), 256U);
  EXPECT_EQ(llama_n_batch(context), 128U);
  EXPECT_EQ(llama_n_ubatch(context), 64U);
  EXPECT_EQ(llama_n_threads(context), 3);
  EXPECT_EQ(llama_n_threads_batch(context), 2);
  EXPECT_EQ(llama_pooling_type(context), LLAMA_POOLING_TYPE_MEAN);

  auto tokens = tokens_of("passage: hello", true, false);
  ASSERT_EQ(llama_decode(context, llama_batch_get_one(tokens.data(), static_cast<int32_t>(tokens.size()))), 0);
  EXPECT_NE(llama_get_embeddings_seq(context, 0), nullptr);
}

TEST_F(LlamaModel, TokensPiecesAndBatchesFollowTheDeclarations) {
  EXPECT_EQ(tokens_of("<|im_start|>", false, true), std::vector<llama_token>{259});
  EXPECT_GT(tokens_of("<|im_start|>", false, false).size(), 1U);
  EXPECT_EQ(tokens_of("A", true, false).front(), 1) << "start-of-text first";

  std::array<char, 8> piece{};
  EXPECT_EQ(llama_token_to_piece(vocab, 3 + 'A', piece.data(), static_cast<int32_t>(piece.size()), 0, false), 1);
  EXPECT_EQ(piece[0], 'A');
  EXPECT_LT(llama_token_to_piece(vocab, 3 + 'A', piece.data(), 0, 0, false), 0);

  auto tokens = tokens_of("hello", true, false);
  const llama_batch batch = llama_batch_get_one(tokens.data(), static_cast<int32_t>(tokens.size()));
  EXPECT_EQ(batch.n_tokens, static_cast<int32_t>(tokens.size()));
  EXPECT_EQ(batch.token, tokens.data());
  EXPECT_EQ(batch.embd, nullptr);
  EXPECT_EQ(batch.logits, nullptr);
}

TEST_F(LlamaModel, DecodingTheSamePromptAfterClearingGivesTheSameLogits) {
  open_context(llama_context_default_params());
  auto tokens = tokens_of("hello there", true, false);
  const auto logits_after_prompt = [&] {
    llama_memory_clear(llama_get_memory(context), true);
    EXPECT_EQ(llama_decode(context, llama_batch_get_one(tokens.data(), static_cast<int32_t>(tokens.size()))), 0);
    const float* logits = llama_get_logits_ith(context, -1);
    return std::vector<float>(logits, logits + llama_vocab_n_tokens(vocab));
  };
  const auto first = logits_after_prompt();
  EXPECT_EQ(logits_after_prompt(), first);
  EXPECT_EQ(llama_pooling_type(context), LLAMA_POOLING_TYPE_MEAN);
}

TEST_F(LlamaModel, LoadErrorsReachTheLogCallback) {
  static std::string errors;
  llama_log_set(
      [](ggml_log_level level, const char* text, void*) {
        if (level == GGML_LOG_LEVEL_ERROR) errors += text;
      },
      nullptr);
  test::write_file(temp / "broken.gguf", "GGUF but nothing else");
  EXPECT_EQ(llama_model_load_from_file((temp / "broken.gguf").c_str(), llama_model_default_params()), nullptr);
  EXPECT_NE(errors.find("failed to load model"), std::string::npos) << errors;
}

}  // namespace
}  // namespace minutari::local_llm
