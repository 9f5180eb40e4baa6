#include "core/summarize/speakers.hpp"

#include "tests/support/summary_library.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace minutari::summarize::speakers {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::IsEmpty;

struct Proposal {
  std::string label;
  std::string name;
  double confidence;
  std::string evidence;
};

std::string reply_of(const std::vector<Proposal>& proposals) {
  nlohmann::json speakers = nlohmann::json::array();
  for (const auto& p : proposals) {
    speakers.push_back({{"label", p.label}, {"name", p.name}, {"confidence", p.confidence}, {"evidence", p.evidence}});
  }
  return nlohmann::json{{"speakers", speakers}}.dump();
}

// "<label>=<name> [<evidence>]" of each stored suggestion, by label.
std::vector<std::string> stored(db::Db& db, const std::string& meeting) {
  const auto rows = db.list_speaker_suggestions(meeting, false);
  if (!rows) throw std::runtime_error(rows.error().text());
  std::vector<std::string> out;
  for (const auto& row : *rows) out.push_back(row.old_label + "=" + row.suggested_name + " [" + row.evidence.value_or("") + "]");
  return out;
}

class SpeakerNames : public ::testing::Test {
 protected:
  void SetUp() override {
    library.add_meeting("m", {{"Me", "Hi Alice and Bob, welcome."},
                              {"Speaker 1", "Thanks, glad to be here."},
                              {"Speaker 2", "Hello everyone."},
                              {"Carol", "Bob, can you share the numbers?"},
                              {"Speaker 2", "Sure, Bob here, numbers are up."},
                              {"Speaker 1", "I'm Dave by the way."},
                              {"Me", "Noted."},
                              {"Speaker 3", "Late joiner."}});
  }

  test::SummaryLibrary library;
  std::vector<float> progress;
  ProgressCallback record = [this](float fraction) { progress.push_back(fraction); };
};

TEST_F(SpeakerNames, OnlyNamesTheTranscriptSupportsSurviveOnePerNameAndLabel) {
  struct Case {
    std::string what;
    std::vector<Proposal> proposals;
    std::vector<std::string> expected;
  };
  const std::string welcome = "Hi Alice and Bob, welcome. \u2192 Thanks, glad to be here.";
  const std::vector<Case> cases{
      {"addressed by the turn before",
       {{"Speaker 1", "Alice", 0.9, "\"Hi Alice\""}},
       {"Speaker 1=Alice [" + welcome + "]"}},
      {"names themself", {{"Speaker 2", "Bob", 0.8, "Bob here"}}, {"Speaker 2=Bob [Sure, Bob here, numbers are up.]"}},
      {"not placeholders, nobody or a known name",
       {{"Me", "Alice", 0.9, ""},
        {"Speaker 1", "Speaker 3", 0.9, ""},
        {"Speaker 1", "ME", 0.9, ""},
        {"Speaker 1", "Speaker 1", 0.9, ""},
        {"Speaker 1", "carol", 0.9, ""},
        {"speaker 1", "Alice", 0.9, ""}},
       {}},
      {"below the confidence floor", {{"Speaker 1", "Alice", 0.29, ""}}, {}},
      {"at the confidence floor", {{"Speaker 1", "Alice", 0.3, ""}}, {"Speaker 1=Alice []"}},
      {"never said", {{"Speaker 1", "Zed", 0.9, ""}}, {}},
      {"only in the speaker's own turn", {{"Speaker 1", "Dave", 0.9, "I'm Dave"}}, {}},
      {"evidence from another part of the meeting", {{"Speaker 1", "Alice", 0.9, "Late joiner"}}, {}},
      {"short or unknown evidence stays as written",
       {{"Speaker 1", "Alice", 0.9, " Hi "}, {"Speaker 2", "Bob", 0.9, "never said so"}},
       {"Speaker 1=Alice [Hi]", "Speaker 2=Bob [never said so]"}},
      {"a name goes to the more confident label",
       {{"Speaker 1", "Bob", 0.6, ""}, {"Speaker 2", "bob", 0.8, ""}},
       {"Speaker 2=bob []"}},
      {"equal confidence keeps the first",
       {{"Speaker 1", "Bob", 0.8, ""}, {"Speaker 2", "Bob", 0.8, ""}},
       {"Speaker 1=Bob []"}},
      {"a label keeps its most confident name",
       {{"Speaker 1", "Alice", 0.7, ""}, {"Speaker 1", "Bob", 0.9, ""}},
       {"Speaker 1=Bob []"}},
  };
  for (const auto& c : cases) {
    library.reply(reply_of(c.proposals));
    const auto count = identify_speakers("m", record);
    ASSERT_TRUE(count) << c.what << ": " << count.error().text();
    EXPECT_EQ(*count, c.expected.size()) << c.what;
    EXPECT_EQ(stored(library.database(), "m"), c.expected) << c.what;
  }
}

TEST_F(SpeakerNames, OneSliceReportsItsProgressAndSendsRosterAndNumberedTranscript) {
  library.reply(reply_of({}));
  ASSERT_EQ(identify_speakers("m", record).value(), 0U);
  EXPECT_THAT(progress, ElementsAre(FloatEq(0.05F), FloatEq(0.9F), FloatEq(1.0F)));
  const auto requests = library.server.requests();
  ASSERT_EQ(requests.size(), 1U);
  const auto body = nlohmann::json::parse(requests[0].body);
  const std::string user = body["messages"][1]["content"];
  EXPECT_THAT(user, ::testing::HasSubstr("Speaker 1 (2 turns), Speaker 2 (2 turns), Speaker 3 (1 turns)"));
  EXPECT_THAT(user, ::testing::HasSubstr("[8] Speaker 3: Late joiner."));
}

TEST_F(SpeakerNames, ALongMeetingIsAskedInSlicesAndAFailureKeepsTheEarlierSuggestions) {
  std::vector<test::Turn> turns;
  for (int i = 0; i < 120; ++i)
    turns.push_back({"Speaker 1", "a sentence long enough to fill the slices quickly " + std::to_string(i)});
  library.add_meeting("long", turns);
  library.reply(reply_of({}));
  ASSERT_TRUE(identify_speakers("long", record));
  EXPECT_THAT(progress, ElementsAre(FloatEq(0.05F), FloatEq(0.525F), FloatEq(0.9F), FloatEq(1.0F)));

  library.reply(reply_of({{"Speaker 2", "Bob", 0.8, ""}}));
  ASSERT_EQ(identify_speakers("m", record).value(), 1U);
  library.server.answer({.status = 500, .body = "down"});
  const auto failed = identify_speakers("m", record);
  ASSERT_FALSE(failed);
  EXPECT_THAT(failed.error().text(), ::testing::StartsWith("Local server at "));
  EXPECT_EQ(stored(library.database(), "m").size(), 1U);
}

TEST_F(SpeakerNames, MeetingsWithoutPlaceholdersAreNotAsked) {
  library.add_meeting("named", {{"Me", "Hello Ann."}, {"Other", "Hello."}});
  ASSERT_TRUE(library.database().replace_speaker_suggestions(
      "named", std::vector<db::NewSpeakerSuggestion>{{"Speaker 9", "Kept", 0.5, ""}}));
  EXPECT_EQ(identify_speakers("named", record).value(), 0U);
  EXPECT_THAT(progress, IsEmpty());
  EXPECT_THAT(library.server.requests(), IsEmpty());
  EXPECT_EQ(stored(library.database(), "named").size(), 1U);
}

TEST(TrimTurn, CountsCharactersNotBytes) {
  const std::string exact(140, 'a');
  EXPECT_EQ(trim_turn("  " + exact + "\n"), exact);
  EXPECT_EQ(trim_turn(exact + "b"), exact + "\u2026");
  std::string wide;
  for (int i = 0; i < 141; ++i) wide += "\u00e9";
  EXPECT_EQ(trim_turn(wide), wide.substr(0, 280) + "\u2026");
  EXPECT_EQ(evidence_pair(" Hi Ann ", "Hello"), "Hi Ann \u2192 Hello");
}

}  // namespace
}  // namespace minutari::summarize::speakers
