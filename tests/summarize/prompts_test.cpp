#include "core/summarize/prompts.hpp"

#include "core/settings.hpp"
#include "tests/support/env.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/text_fixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace minutari::summarize::prompt {
namespace {

using test::repeated;
using ::testing::EndsWith;
using ::testing::StartsWith;

constexpr std::string_view generic =
    " IMPORTANT: write the title, the summary and every action point in the exact SAME language as the transcript "
    "above; do not translate them into any other language.";

std::string named(std::string_view language) {
  const std::string name(language);
  return " IMPORTANT: the conversation is in " + name + ". Write the title, the summary and every action point "
         "entirely in " + name + "; never translate them into English or any other language.";
}

TEST(BuiltinPrompts, HaveTheirExactLengthsAndLineCounts) {
  const struct {
    std::string_view text;
    std::size_t bytes;
    std::size_t lines;
    std::string_view first_words;
  } prompts[] = {
      {builtin_summary_prompt, 1385, 11, "You are a meeting summarizer. Output ONLY"},
      {builtin_final_notes_prompt, 1445, 11, "You are producing the final summary of a meeting"},
      {builtin_chunk_notes_prompt, 527, 1, "You are summarizing one segment of a longer meeting"},
      {builtin_speaker_id_prompt, 2957, 16, "You identify the real names of placeholder speakers"},
      {builtin_category_prompt, 879, 1, "You are organizing a meeting into a personal library."},
  };
  for (const auto& p : prompts) {
    SCOPED_TRACE(p.first_words);
    EXPECT_EQ(p.text.size(), p.bytes);
    EXPECT_EQ(static_cast<std::size_t>(std::ranges::count(p.text, '\n')) + 1, p.lines);
    EXPECT_THAT(std::string(p.text), StartsWith(std::string(p.first_words)));
    EXPECT_FALSE(p.text.ends_with('\n'));
  }
  EXPECT_NE(builtin_summary_prompt.find("\n## Обзор\n"), std::string_view::npos);
  EXPECT_THAT(std::string(builtin_speaker_id_prompt),
              EndsWith(R"("evidence":"It's a sweet housecoat, Norman."}]})"));
}

TEST(LanguageDirective, NamesTheLeadingScriptOfAtLeastAFifthOfTheLetters) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"Привіт, як справи у Києві?", named("Russian")},         // Ukrainian
      {"Здравейте, как сте днес?", named("Russian")},           // Bulgarian
      {"سلام، حال شما چطور است؟", named("Arabic")},               // Persian
      {"नमस्कार, तुम्ही कसे आहात?", named("Hindi")},            // Marathi
      {"안녕하세요 회의를 시작하겠습니다", named("Korean")},
      {"నమస్కారం", named("Telugu")},
      {repeated("a", 8) + "яя", named("Russian")},            // exactly a fifth
      {repeated("a", 81) + repeated("я", 19), std::string(generic)},
      {"αβ" + std::string("אב"), named("Hebrew")},            // ties go to the later script
      {"яя" + std::string("నన"), named("Telugu")},
      {"2024-05-01 12:30 !!! 🎉🎉", std::string(generic)},     // no letters at all
      {"", std::string(generic)},
      {"Let's discuss the budget for next quarter", std::string(generic)},
      {"会議を始めましょう", std::string(generic)},               // letters outside the named scripts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(language_directive(c.text), c.expected);
  }
  EXPECT_EQ(generic.size(), 162u);
}

TEST(UserPrompts, FollowTheirTemplates) {
  EXPECT_EQ(build_summary_user_prompt("A: hi\n"), "Meeting transcript:\n\nA: hi\n\n\nProduce the JSON summary now.");
  EXPECT_EQ(build_chunk_notes_user_prompt(2, 3, "chunk"),
            "Transcript segment 2 of 3:\n\nchunk\n\nWrite the bullet recap now.");
  EXPECT_EQ(build_final_notes_user_prompt("notes"),
            "Per-segment notes from the meeting:\n\nnotes\n\nProduce the final JSON summary now.");
  EXPECT_EQ(build_speaker_id_user_prompt("Speaker 1 (2 turns)", "[1] Speaker 1: hi\n"),
            "Placeholder speakers to name (with how much each talks): Speaker 1 (2 turns)\n\n"
            "Numbered transcript (may be one slice of a longer meeting):\n\n[1] Speaker 1: hi\n\n\nProduce the JSON now.");
  EXPECT_EQ(build_categorize_user_prompt({}, {}, "S"),
            "Existing tags: (none yet)\nExisting folders: (none yet)\n\nMeeting summary:\n\nS\n\nProduce the JSON now.");
  EXPECT_EQ(build_categorize_user_prompt({"a, b", "\"c\""}, {"Work"}, "S"),
            "Existing tags: a, b, \"c\"\nExisting folders: Work\n\nMeeting summary:\n\nS\n\nProduce the JSON now.");
}

// The process's settings, kept in a library folder of the test's own.
class PromptChoice : public ::testing::Test {
 protected:
  void choose(const std::function<void(settings::Settings&)>& change) {
    ASSERT_TRUE(settings::update(change));
  }

  test::TempDir home;
  test::ScopedEnv xdg{"XDG_DATA_HOME", home.path().string()};
};

TEST_F(PromptChoice, BlankSettingsKeepTheBuiltinTexts) {
  choose([](settings::Settings& s) {
    s.summary_prompt = " \n\t ";
    s.speaker_id_prompt = "";
    s.category_prompt = "\n";
  });
  EXPECT_EQ(summary_system_prompt(), builtin_summary_prompt);
  EXPECT_EQ(final_notes_system_prompt(), builtin_final_notes_prompt);
  EXPECT_EQ(speaker_id_system_prompt(), builtin_speaker_id_prompt);
  EXPECT_EQ(categorize_system_prompt(), builtin_category_prompt);
  EXPECT_EQ(summary_system_for("Привет"), std::string(builtin_summary_prompt) + named("Russian"));
  EXPECT_EQ(final_notes_system_for("hello"), std::string(builtin_final_notes_prompt) + std::string(generic));
  EXPECT_EQ(chunk_notes_system_for("hello"), std::string(builtin_chunk_notes_prompt) + std::string(generic));
}

TEST_F(PromptChoice, AWrittenPromptReplacesItsBuiltinsAsStored) {
  choose([](settings::Settings& s) {
    s.summary_prompt = "  Be brief.\n";
    s.speaker_id_prompt = "Name them.";
    s.category_prompt = "Tag it.";
  });
  EXPECT_EQ(summary_system_prompt(), "  Be brief.\n");
  // One summary prompt serves the final merge of a long meeting too.
  EXPECT_EQ(final_notes_system_prompt(), "  Be brief.\n");
  EXPECT_EQ(final_notes_system_for("hi"), "  Be brief.\n" + std::string(generic));
  // Chunk notes have no setting of their own.
  EXPECT_EQ(chunk_notes_system_for("hi"), std::string(builtin_chunk_notes_prompt) + std::string(generic));
  EXPECT_EQ(speaker_id_system_prompt(), "Name them.");
  EXPECT_EQ(categorize_system_prompt(), "Tag it.");
}

}  // namespace
}  // namespace minutari::summarize::prompt
