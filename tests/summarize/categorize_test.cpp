#include "core/summarize/categorize.hpp"

#include "core/settings.hpp"
#include "tests/support/summary_library.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace minutari::summarize::categorize {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// "<kind>:<target name>#<target id>" of each suggestion, in order.
template <class Rows>
std::vector<std::string> described(const Rows& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    EXPECT_EQ(row.confidence, 0.0);
    out.push_back(row.kind + ":" + row.target_name + "#" + std::to_string(row.target_id));
  }
  return out;
}

TEST(ValidateCategories, MatchesTheLibraryIgnoringCaseAndKeepsTheLimits) {
  const std::vector<db::TagRow> tags{{1, "Planning"}, {2, "Éclair"}, {3, "Budget"}};
  const std::vector<db::FolderRow> folders{{10, "Work", std::nullopt}, {11, "Clients", 10}};
  const std::vector<int64_t> meeting_tags{3};
  const std::string forty(40, 'x');
  std::string forty_wide;
  for (int i = 0; i < 40; ++i) forty_wide += "\u00e9";
  struct Case {
    std::string what;
    prompt::ParsedCategories reply;
    std::optional<int64_t> meeting_folder;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"existing tags by their stored names, once",
       {{"planning", " PLANNING ", "éCLAIR"}, std::nullopt},
       std::nullopt,
       {"tag:Planning#1", "tag:Éclair#2"}},
      {"a tag the meeting has is not suggested", {{"budget"}, std::nullopt}, std::nullopt, {}},
      {"two new tags at most, existing ones do not count",
       {{"Alpha", "Planning", "Beta", "Gamma"}, std::nullopt},
       std::nullopt,
       {"tag:Alpha#0", "tag:Planning#1", "tag:Beta#0"}},
      {"forty characters stay, forty-one go, whatever the bytes",
       {{forty + "y", forty, forty_wide}, std::nullopt},
       std::nullopt,
       {"tag:" + forty + "#0", "tag:" + forty_wide + "#0"}},
      {"a subfolder by its id", {{}, "clients"}, std::nullopt, {"folder:Clients#11"}},
      {"the folder the meeting is in", {{}, "WORK"}, 10, {}},
      {"a new folder", {{}, " Archive "}, 10, {"folder:Archive#0"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(described(validate(c.reply, tags, folders, meeting_tags, c.meeting_folder)), c.expected) << c.what;
  }
}

class CategorySuggestions : public ::testing::Test {
 protected:
  void SetUp() override {
    library.add_meeting("m", {{"Me", "Let us plan the launch."}, {"Speaker 1", "Agreed."}});
    ASSERT_TRUE(library.database().upsert_tag("Planning"));
    ASSERT_TRUE(library.database().create_folder("Work", std::nullopt));
    library.reply(R"(```json
{"tags": ["planning", "Launch"], "folder": "work"}
```)");
  }

  std::string user_message() const {
    const auto requests = library.server.requests();
    EXPECT_FALSE(requests.empty());
    if (requests.empty()) return {};
    return nlohmann::json::parse(requests.back().body)["messages"][1]["content"];
  }

  test::SummaryLibrary library;
};

TEST_F(CategorySuggestions, TheTranscriptIsTheMaterialUntilThereIsASummaryAndTheAnswerIsStored) {
  ASSERT_EQ(suggest_categories("m", {}).value(), 3U);
  EXPECT_THAT(user_message(), HasSubstr("Me: Let us plan the launch.\nSpeaker 1: Agreed.\n"));
  EXPECT_THAT(user_message(), HasSubstr("Existing tags: Planning"));
  EXPECT_THAT(described(library.database().list_category_suggestions("m", false).value()),
              ElementsAre("tag:Launch#0", "tag:Planning#1", "folder:Work#1"));

  ASSERT_TRUE(library.database().rename_meeting("m", "  Launch plan "));
  ASSERT_TRUE(library.database().set_meeting_summary("m", " We planned. ", "test"));
  ASSERT_TRUE(library.database().insert_action_point("m", " Book venue ", std::nullopt));
  library.reply("no idea");
  ASSERT_EQ(suggest_categories("m", {}).value(), 0U);
  EXPECT_THAT(user_message(),
              EndsWith("Title: Launch plan\n\nWe planned.\n\nAction items:\n- Book venue\n\nProduce the JSON now."));
  EXPECT_THAT(library.database().list_category_suggestions("m", false).value(), IsEmpty());
}

TEST_F(CategorySuggestions, NothingIsAskedWithoutMaterialOrWithSummariesOff) {
  library.add_meeting("empty", {});
  EXPECT_EQ(suggest_categories("empty", {}).value(), 0U);
  ASSERT_TRUE(settings::update([](settings::Settings& s) { s.summary_backend = settings::SummaryBackend::disabled; }));
  EXPECT_EQ(suggest_categories("m", {}).value(), 0U);
  EXPECT_THAT(library.server.requests(), IsEmpty());
}

TEST_F(CategorySuggestions, FailuresNameTheirStepAndKeepEarlierSuggestions) {
  ASSERT_TRUE(suggest_categories("m", {}));
  library.server.answer({.status = 500, .body = "down"});
  EXPECT_THAT(suggest_categories("m", {}).error().text(), ::testing::StartsWith("Local server at "));
  EXPECT_EQ(suggest_categories("missing", {}).error().text(), "meeting not found");
  EXPECT_EQ(library.database().list_category_suggestions("m", false).value().size(), 3U);
}

}  // namespace
}  // namespace minutari::summarize::categorize
