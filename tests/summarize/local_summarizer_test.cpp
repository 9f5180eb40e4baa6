#include "core/summarize/local_summarizer.hpp"

#include "core/engines/local_llm.hpp"
#include "core/models/local_models.hpp"
#include "core/paths.hpp"
#include "core/settings.hpp"
#include "core/summarize/prompts.hpp"
#include "core/summarize/transcript.hpp"
#include "tests/support/env.hpp"
#include "tests/support/fake_local_llm.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/own_process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace minutari::summarize {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::FloatEq;
namespace local_models = models::local_llm;

void select(settings::QwenModel variant) {
  ASSERT_TRUE(settings::update([&](settings::Settings& chosen) { chosen.qwen_model = variant; }));
}

// Lines of "Speaker N: ..." filling exactly `size` bytes.
std::string transcript_of(std::size_t size) {
  std::string text;
  const std::string line = "Speaker 1: we agreed to ship the release on Friday after the review.\n";
  while (text.size() + line.size() <= size) text += line;
  text += std::string(size - text.size(), 'x');
  return text;
}

class LocalSummary : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_EQ(fake.live_allocations(), 0);
    EXPECT_EQ(fake.bad_frees(), 0);
  }

  LocalSummarizer summarizer{"/models/tiny.gguf", "local-test-model", 1};
  std::vector<float> progress;
  ProgressCallback record = [this](float fraction) { progress.push_back(fraction); };
  test::FakeLocalLlm fake;
};

TEST_F(LocalSummary, SinglePassSendsTheSummaryPromptsAndLabelsTheResult) {
  const std::string transcript = "Alice: the budget is approved.\nBob: I will send the minutes.";
  fake.reply(R"({"title": "Budget", "summary": "Approved.", "action_points": [{"text": "Send minutes", "assignee": "Bob"}]})");
  const auto result = summarizer.summarize(transcript, record);
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(result->title, "Budget");
  EXPECT_EQ(result->summary, "Approved.");
  EXPECT_EQ(result->action_points, (std::vector<ActionPoint>{{"Send minutes", "Bob"}}));
  EXPECT_EQ(result->source, "local-test-model");
  EXPECT_THAT(progress, ElementsAre(0.05F, 0.9F));

  ASSERT_EQ(fake.call_count(), 1);
  const auto call = fake.call(0);
  EXPECT_EQ(call.model, "/models/tiny.gguf");
  EXPECT_EQ(call.system, prompt::summary_system_for(transcript));
  EXPECT_EQ(call.user, prompt::build_summary_user_prompt(transcript));
  EXPECT_EQ(call.max_tokens, 2048U);
  EXPECT_EQ(call.template_flag, 1U);
}

TEST_F(LocalSummary, TwentyFourThousandBytesIsOnePassAndOneMoreIsChunked) {
  ASSERT_TRUE(summarizer.summarize(transcript_of(24000), record));
  EXPECT_EQ(fake.call_count(), 1);
  ASSERT_TRUE(summarizer.summarize(transcript_of(24001), record));
  // Two chunks of notes and the merge.
  EXPECT_EQ(fake.call_count(), 1 + 3);
  EXPECT_EQ(fake.call(1).max_tokens, 1024U);
  EXPECT_EQ(fake.call(3).max_tokens, 2048U);
}

TEST_F(LocalSummary, OnlyAnOverflowOfTheSinglePassFallsBackToChunks) {
  fake.fail("prompt too long: n_tokens = 9000 > 8192");
  ASSERT_TRUE(summarizer.summarize("short", record));
  EXPECT_EQ(fake.call_count(), 3) << "the failed pass, one chunk, the merge";

  fake.fail("out of memory");
  EXPECT_EQ(summarizer.summarize("short", record).error().text(), "local-llm: out of memory");
  EXPECT_EQ(fake.call_count(), 4);
}

TEST(ContextOverflow, MarkersAreMatchedExactlyOverTheWholeChain) {
  struct Case {
    Error error;
    bool overflow;
  };
  const std::vector<Case> cases{
      {Error("local-llm: transcript too long"), true},
      {Error("local-llm: prompt does not fit ctx"), true},
      {Error("local-llm: n_tokens = 5 > 4"), true},
      {Error("local-llm: prompt rejected"), false},
      {Error("local-llm: Prompt exceeds ctx"), false},
      {Error("local-llm: N_TOKENS"), false},
      {Error("ctx").context("prompt"), true},
  };
  for (const auto& each : cases) EXPECT_EQ(is_over_context_error(each.error), each.overflow) << each.error.text();
}

TEST_F(LocalSummary, ChunkNotesAreMergedWithTheirPromptsAndProgress) {
  const std::string text = transcript_of(20000);
  fake.reply("  - first notes\n");
  fake.reply("- second notes");
  fake.reply(R"({"title": "Merged", "summary": "All of it."})");
  const auto result = summarizer.chunked(text, 0, record);
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(result->title, "Merged");
  EXPECT_EQ(result->source, "local-test-model");
  EXPECT_THAT(progress, ElementsAre(FloatEq(0.425F), FloatEq(0.85F), FloatEq(0.95F)));

  ASSERT_EQ(fake.call_count(), 3);
  const auto chunks = prompt::chunk_transcript(text, chunk_budget).value();
  ASSERT_EQ(chunks.size(), 2U);
  EXPECT_EQ(fake.call(0).user, prompt::build_chunk_notes_user_prompt(1, 2, chunks[0]));
  EXPECT_EQ(fake.call(1).system, prompt::chunk_notes_system_for(text));
  const std::string notes = "## Segment 1 of 2\n- first notes\n\n## Segment 2 of 2\n- second notes\n\n";
  EXPECT_EQ(fake.call(2).user, prompt::build_final_notes_user_prompt(notes));
  EXPECT_EQ(fake.call(2).system, prompt::final_notes_system_for(text));
}

TEST_F(LocalSummary, EveryChunkSpeaksTheLanguageOfTheWholeMeeting) {
  std::string text;
  while (text.size() < 15000) text += "Анна: мы обсудили бюджет и сроки проекта.\n";
  while (text.size() < 26000) text += "Anna: quoting the English contract clause here.\n";
  ASSERT_TRUE(summarizer.summarize(text, record));
  const auto chunks = prompt::chunk_transcript(text, chunk_budget).value();
  ASSERT_EQ(fake.call_count(), static_cast<int>(chunks.size()) + 1);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(fake.call(static_cast<int>(i)).system, prompt::chunk_notes_system_for(text));
  }
  EXPECT_NE(prompt::chunk_notes_system_for(chunks.back()), prompt::chunk_notes_system_for(text));
}

TEST_F(LocalSummary, NotesOfExactlyTheLimitAreMergedAndOneByteMoreGoesDeeper) {
  const std::string text = transcript_of(20000);
  // Each chunk's heading and blank line take 20 bytes.
  const std::string reply(11980, 'n');
  fake.reply(reply);
  fake.reply(reply);
  ASSERT_TRUE(summarizer.chunked(text, 0, record));
  EXPECT_EQ(fake.call_count(), 3);
  EXPECT_EQ(fake.call(2).user.find("Per-segment notes"), 0U);

  progress.clear();
  fake.reply(reply);
  fake.reply(reply + "n");
  ASSERT_TRUE(summarizer.chunked(text, 0, record));
  // Two chunks at level 0, the notes in two chunks at level 1, then the merge.
  EXPECT_EQ(fake.call_count(), 3 + 5);
  EXPECT_THAT(progress, ElementsAre(FloatEq(0.425F), FloatEq(0.85F), FloatEq(0.9F), FloatEq(0.95F), FloatEq(0.95F)));
}

TEST_F(LocalSummary, NotesThatNeverShrinkEndWithTheDepthError) {
  for (int reply = 0; reply < 9; ++reply) fake.reply(std::string(9000, 'n'));
  const auto result = summarizer.chunked(transcript_of(30000), 0, record);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(),
            "transcript still too long for local model after 3 chunking passes — try a cloud backend or a smaller "
            "meeting");
  EXPECT_EQ(fake.call_count(), 9);
}

TEST_F(LocalSummary, FailuresOfChunksAndMergeAreNamed) {
  const std::string text = transcript_of(30000);
  fake.reply("notes");
  fake.fail("decode failed");
  EXPECT_EQ(summarizer.chunked(text, 0, record).error().text(),
            "summarize chunk 2/3 (depth 0): local-llm: decode failed");

  for (int reply = 0; reply < 3; ++reply) fake.reply("notes");
  fake.fail("decode failed");
  EXPECT_EQ(summarizer.chunked(text, 0, record).error().text(), "final reduce pass: local-llm: decode failed");

  // An overflow of the merge goes one level deeper instead.
  for (int reply = 0; reply < 3; ++reply) fake.reply("notes");
  fake.fail("n_tokens = 9000");
  ASSERT_TRUE(summarizer.chunked(text, 0, record));
  EXPECT_EQ(fake.call_count(), 2 + 4 + 4 + 2) << "one chunk of notes at level 1, then its merge";
}

TEST_F(LocalSummary, RawCompletionIsTheLibrarysReply) {
  fake.reply("raw words");
  EXPECT_EQ(summarizer.complete_raw("system", "user", 300).value(), "raw words");
  EXPECT_EQ(fake.call(0).max_tokens, 300U);
  EXPECT_EQ(fake.call(0).template_flag, 1U);
}

// The library is loaded once and the models' download states and host are the process's: each case meets them
// in a process of its own.
class LocalVariants : public ::testing::Test, protected test::ModelHome {
 protected:
  void SetUp() override {
    if (!test::in_process_of_its_own()) GTEST_SKIP() << "run in a process of its own";
  }
};

TEST_F(LocalVariants, NoLibraryMeansNoLocalBackEnd) {
  test::ScopedEnv no_library{engines::local_llm::path_variable, std::nullopt};
  const auto built = LocalSummarizer::with_variant(1, true);
  ASSERT_FALSE(built);
  EXPECT_TRUE(built.error().text().starts_with("local-llm shared library `libminutari_local_llm.so` not found"));
}

TEST_F(LocalVariants, OnlyTheSelectedVariantIsDownloadedOnDemand) {
  test::FakeLocalLlm fake;
  select(settings::QwenModel::medium3_b);
  EXPECT_EQ(LocalSummarizer::with_variant(3, false).error().text(),
            "local-llm: model gemma-3-1b-it-q4_k_m is not downloaded");
  EXPECT_EQ(host.requests(remote_path(local_models::local_models[3].file)), 0);
  EXPECT_EQ(LocalSummarizer::with_variant(1, true).error().text(),
            "download qwen2.5-3b-instruct-q4_k_m: model HTTP status: 404 Not Found");

  test::place_model_file(local_models::local_models[1].file);
  test::place_model_file(local_models::local_models[3].file);
  const auto selected = LocalSummarizer::with_variant(1, true);
  ASSERT_TRUE(selected) << selected.error().text();
  EXPECT_EQ((*selected)->model_path(), paths::models_dir().value() / "qwen2.5-3b-instruct-q4_k_m.gguf");
  EXPECT_EQ((*selected)->source(), "local-qwen2.5-3b-instruct-q4_k_m");
  EXPECT_EQ((*selected)->template_flag(), 0U);
  const auto other = LocalSummarizer::with_variant(3, false);
  ASSERT_TRUE(other);
  EXPECT_EQ((*other)->model_path(), paths::models_dir().value() / "gemma-3-1b-it-Q4_K_M.gguf");
  EXPECT_EQ((*other)->template_flag(), 1U);
}

// A job reads the selected variant once: when the settings name another one while it starts, the file it opens
// and the chat layout it uses are still both those of the variant it read.
TEST_F(LocalVariants, AVariantChosenMidStartNeverPairsAFileWithAnotherLayout) {
  test::FakeLocalLlm fake;
  select(settings::QwenModel::gemma3_1b);
  EXPECT_EQ(LocalSummarizer::with_variant(1, true).error().text(),
            "download qwen2.5-3b-instruct-q4_k_m: model HTTP status: 404 Not Found");
  test::place_model_file(local_models::local_models[1].file);
  const auto read_before = LocalSummarizer::with_variant(1, true);
  ASSERT_TRUE(read_before) << read_before.error().text();
  EXPECT_EQ((*read_before)->model_path(), paths::models_dir().value() / "qwen2.5-3b-instruct-q4_k_m.gguf");
  EXPECT_EQ((*read_before)->template_flag(), 0U);
  EXPECT_EQ(host.requests(remote_path(local_models::local_models[3].file)), 0);
}

TEST_F(LocalVariants, CandidatesAreTheSelectedThenSmallerDownloadedOnesLargestFirst) {
  for (const auto& spec : local_models::local_models) test::place_model_file(spec.file);
  const std::vector<std::vector<uint8_t>> expected{
      {0}, {1, 0, 3}, {2, 4, 1, 0, 3}, {3}, {4, 1, 0, 3}, {5, 2, 4, 1, 0, 3}, {6, 5, 2, 4, 1, 0, 3}};
  for (uint8_t selected = 0; selected < local_models::variant_count; ++selected) {
    select(static_cast<settings::QwenModel>(selected));
    EXPECT_THAT(local_fallback_candidates(), ElementsAreArray(expected[selected])) << int(selected);
  }

  for (uint8_t gone : {1, 2, 5, 6}) test::remove_model_file(local_models::local_models[gone].file);
  select(settings::QwenModel::large7_b);
  EXPECT_THAT(local_fallback_candidates(), ElementsAre(2, 4, 0, 3));
}

}  // namespace
}  // namespace minutari::summarize
