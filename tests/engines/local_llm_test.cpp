#include "core/engines/local_llm.hpp"
#include "tests/support/fake_local_llm.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace minutari::engines::local_llm {
namespace {

using namespace std::string_literals;

class LocalLlmBinding : public testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(fake.live_allocations(), 0) << "memory the library handed out was not given back";
    EXPECT_EQ(fake.bad_frees(), 0) << "memory given back twice or never handed out";
  }

  test::FakeLocalLlm fake;
};

TEST_F(LocalLlmBinding, CompletionPassesEverythingThroughAndReturnsTheReplyAsWritten) {
  fake.reply("  {\"title\": \"x\"}\n");
  const int before = fake.call_count();
  EXPECT_EQ(call_summarize("/models/m.gguf", "be brief", "the transcript", 2048, 1).value(), "  {\"title\": \"x\"}\n");
  ASSERT_EQ(fake.call_count(), before + 1);
  const auto call = fake.call(before);
  EXPECT_EQ(call.model, "/models/m.gguf");
  EXPECT_EQ(call.system, "be brief");
  EXPECT_EQ(call.user, "the transcript");
  EXPECT_EQ(call.max_tokens, 2048U);
  EXPECT_EQ(call.template_flag, 1U);
}

TEST_F(LocalLlmBinding, EveryWayACompletionFailsHasItsOwnText) {
  struct Case {
    int32_t status;
    std::optional<std::string> reply;
    std::optional<std::string> error;
    std::string expected;
  };
  const std::vector<Case> cases{
      {1, std::nullopt, "n_tokens = 9000 > n_ctx", "local-llm: n_tokens = 9000 > n_ctx"},
      {3, std::nullopt, std::nullopt, "local-llm: unknown local_llm error"},
      {0, std::nullopt, std::nullopt, "local-llm returned ok but no output"},
      // A reply beside a failure is not used, but is still given back.
      {1, "half a reply", "stopped", "local-llm: stopped"},
  };
  for (const auto& each : cases) {
    fake.script(each.status, each.reply, each.error);
    const auto result = call_summarize("/m.gguf", "s", "u", 8, 0);
    ASSERT_FALSE(result) << each.expected;
    EXPECT_EQ(result.error().text(), each.expected);
  }
}

TEST_F(LocalLlmBinding, TextsWithNulAreRefusedBeforeTheLibraryIsCalled) {
  const int before = fake.call_count();
  EXPECT_EQ(call_summarize("/m\0.gguf"s, "s", "u", 8, 0).error().text(), "model path contained NUL");
  EXPECT_EQ(call_summarize("/m.gguf", "s\0"s, "u", 8, 0).error().text(), "system prompt contained NUL");
  EXPECT_EQ(call_summarize("/m.gguf", "s", "u\0u"s, 8, 0).error().text(), "user prompt contained NUL");
  EXPECT_EQ(call_embed("/m.gguf", "e\0"s, 1).error().text(), "embed text contained NUL");
  EXPECT_EQ(fake.call_count(), before);
}

// A reply is text, a model is a file: the reply's bad bytes become U+FFFD, the model's path keeps its own.
TEST_F(LocalLlmBinding, AReplyThatIsNotUtf8IsMendedAndAModelPathThatIsNotIsKept) {
  const int before = fake.call_count();
  fake.reply("ok \xff");
  EXPECT_EQ(call_summarize("/models/m\xff.gguf", "s", "u", 8, 0).value(), "ok \xEF\xBF\xBD");
  EXPECT_EQ(fake.call(before).model, "/models/m\xff.gguf");
}

TEST_F(LocalLlmBinding, EmbeddingCopiesTheVectorAndReportsEachFailure) {
  fake.embedding(0, {0.6F, 0.8F}, std::nullopt);
  EXPECT_EQ(call_embed("/e.gguf", "query: hi", 1).value(), (std::vector<float>{0.6F, 0.8F}));

  fake.embedding(0, {}, std::nullopt);
  EXPECT_EQ(call_embed("/e.gguf", "x", 1).error().text(), "local-llm embed returned ok but no vector");
  fake.embedding(2, {}, "model file not found");
  EXPECT_EQ(call_embed("/e.gguf", "x", 1).error().text(), "local-llm embed: model file not found");
  fake.embedding(2, {0.5F}, std::nullopt);
  EXPECT_EQ(call_embed("/e.gguf", "x", 1).error().text(), "local-llm embed: unknown local_llm embed error");
}

TEST_F(LocalLlmBinding, NeverTwoThreadsInsideTheLibrary) {
  std::vector<std::thread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([thread] {
      for (int call = 0; call < 10; ++call) {
        if ((thread + call) % 2 == 0) {
          EXPECT_TRUE(call_summarize("/m.gguf", "s", "u", 8, 0));
        } else {
          EXPECT_TRUE(call_embed("/e.gguf", "t", 1));
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(fake.most_threads_inside(), 1);
}

}  // namespace
}  // namespace minutari::engines::local_llm
