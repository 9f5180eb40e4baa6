#include "tests/support/store_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace minutari::test {
namespace {

using db::ActionPointRow;
using db::NewCategorySuggestion;
using db::NewSpeakerSuggestion;
using db::Participant;
using db::SpeakerColorRow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Annotations : public StoreFixture {
 protected:
  Annotations() {
    add_meeting("m1");
    add_meeting("m2");
  }

  std::vector<std::string> participants(std::string_view meeting) {
    auto names = db_.list_meeting_participants(meeting);
    EXPECT_TRUE(names) << names.error().text();
    return names.value_or(std::vector<std::string>{});
  }
  // "old_label>suggested_name:status" per row.
  std::vector<std::string> speaker_suggestions(std::string_view meeting, bool pending_only) {
    std::vector<std::string> out;
    const auto rows = db_.list_speaker_suggestions(meeting, pending_only).value();
    for (const auto& s : rows) {
      out.push_back(s.old_label + ">" + s.suggested_name + ":" + s.status);
    }
    return out;
  }
  // "kind:target_name:status" per row.
  std::vector<std::string> category_suggestions(std::string_view meeting, bool pending_only) {
    std::vector<std::string> out;
    const auto rows = db_.list_category_suggestions(meeting, pending_only).value();
    for (const auto& s : rows) {
      out.push_back(s.kind + ":" + s.target_name + ":" + s.status);
    }
    return out;
  }
};

TEST_F(Annotations, ParticipantsFirstNameWinsListedByFramesSeen) {
  const std::vector<Participant> seen{{"Ann", 12}, {"Bob", 30}, {"Ann", 5}, {"Cid", 12}};
  ASSERT_TRUE(db_.replace_meeting_participants("m1", seen));
  ASSERT_TRUE(db_.replace_meeting_participants("m2", std::vector<Participant>{{"Zed", 1}}));
  EXPECT_THAT(participants("m1"), ElementsAre("Bob", "Ann", "Cid"));
  auto c = raw();
  EXPECT_EQ(c.query_value<int64_t>("SELECT seen FROM meeting_participants WHERE name = 'Ann'").value(), 12);

  ASSERT_TRUE(db_.replace_meeting_participants("m1", {}));
  EXPECT_THAT(participants("m1"), IsEmpty());
  EXPECT_THAT(participants("m2"), ElementsAre("Zed"));
}

TEST_F(Annotations, ActionPointsInInsertionOrderWithTicksAndReminders) {
  const int64_t second_text_first = db_.insert_action_point("m1", "b: send notes", "Ann").value();
  const int64_t first_text_second = db_.insert_action_point("m1", "a: book room", std::nullopt).value();
  db_.insert_action_point("m2", "elsewhere", std::nullopt).value();
  ASSERT_TRUE(db_.mark_action_point_done(first_text_second, true));
  ASSERT_TRUE(db_.set_action_point_reminder_id(second_text_first, "rem-1"));
  ASSERT_TRUE(db_.mark_action_point_done(9999, true));
  EXPECT_THAT(db_.list_action_points("m1").value(),
              ElementsAre(ActionPointRow{second_text_first, "m1", "b: send notes", "Ann", false, "rem-1"},
                          ActionPointRow{first_text_second, "m1", "a: book room", std::nullopt, true, std::nullopt}));

  ASSERT_TRUE(db_.set_action_point_reminder_id(second_text_first, std::nullopt));
  ASSERT_TRUE(db_.mark_action_point_done(first_text_second, false));
  auto rows = db_.list_action_points("m1").value();
  EXPECT_EQ(rows[0].reminder_id, std::nullopt);
  EXPECT_FALSE(rows[1].done);

  EXPECT_EQ(db_.clear_action_points_for_meeting("m1").value(), 2u);
  EXPECT_THAT(db_.list_action_points("m1").value(), IsEmpty());
  EXPECT_EQ(db_.list_action_points("m2").value().size(), 1u);

  auto orphan = db_.insert_action_point("nobody", "x", std::nullopt);
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().text(), "insert action point: FOREIGN KEY constraint failed");
}

TEST_F(Annotations, SpeakerColoursAreTrimmedUpsertsOfNonBlankNames) {
  ASSERT_TRUE(db_.set_speaker_color("  Speaker 2\t", "#111111"));
  ASSERT_TRUE(db_.set_speaker_color("Speaker 2", "#3B82F6"));
  ASSERT_TRUE(db_.set_speaker_color("Me", "#000000"));
  auto blank = db_.set_speaker_color(" \u00a0\n", "#FFFFFF");
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().text(), "empty speaker name");
  EXPECT_THAT(db_.list_speaker_colors().value(),
              ElementsAre(SpeakerColorRow{"Me", "#000000"}, SpeakerColorRow{"Speaker 2", "#3B82F6"}));

  ASSERT_TRUE(db_.clear_speaker_color(" Me "));
  ASSERT_TRUE(db_.clear_speaker_color("  "));
  EXPECT_THAT(db_.list_speaker_colors().value(), ElementsAre(SpeakerColorRow{"Speaker 2", "#3B82F6"}));
}

TEST_F(Annotations, SpeakerSuggestionsListReplaceAndStatus) {
  const std::vector<NewSpeakerSuggestion> first{{"Speaker 2", "Bob", 0.7, ""}, {"Speaker 10", "Ann", 0.9, "said hi"}};
  ASSERT_TRUE(db_.replace_speaker_suggestions("m1", first));
  EXPECT_THAT(speaker_suggestions("m1", false), ElementsAre("Speaker 10>Ann:pending", "Speaker 2>Bob:pending"));

  const auto rows = db_.list_speaker_suggestions("m1", false).value();
  EXPECT_EQ(rows[1].evidence, "");  // stored as text, not NULL
  EXPECT_EQ(rows[0].evidence, "said hi");
  EXPECT_EQ(rows[0].confidence, 0.9);
  ASSERT_TRUE(db_.set_speaker_suggestion_status(rows[0].id, "dismissed"));
  EXPECT_THAT(speaker_suggestions("m1", true), ElementsAre("Speaker 2>Bob:pending"));
  EXPECT_THAT(speaker_suggestions("m1", false), ElementsAre("Speaker 10>Ann:dismissed", "Speaker 2>Bob:pending"));
  EXPECT_EQ(db_.get_speaker_suggestion(rows[0].id).value()->status, "dismissed");

  // A duplicate label fails the whole replacement: the old rows stay, statuses included.
  const std::vector<NewSpeakerSuggestion> twice{{"Speaker 3", "Cid", 0.5, ""}, {"Speaker 3", "Dan", 0.5, ""}};
  auto refused = db_.replace_speaker_suggestions("m1", twice);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(),
            "replace speaker suggestions: UNIQUE constraint failed: speaker_suggestions.meeting_id, "
            "speaker_suggestions.old_label");
  EXPECT_THAT(speaker_suggestions("m1", false), ElementsAre("Speaker 10>Ann:dismissed", "Speaker 2>Bob:pending"));

  // A replacement drops every earlier suggestion, a dismissed one too.
  ASSERT_TRUE(db_.replace_speaker_suggestions("m1", std::vector<NewSpeakerSuggestion>{{"Speaker 10", "Ann", 1, ""}}));
  EXPECT_THAT(speaker_suggestions("m1", true), ElementsAre("Speaker 10>Ann:pending"));
  EXPECT_EQ(db_.get_speaker_suggestion(rows[0].id).value(), std::nullopt);

  ASSERT_TRUE(db_.replace_speaker_suggestions("m2", first));
  EXPECT_EQ(db_.clear_speaker_suggestions_for_meeting("m1").value(), 1u);
  EXPECT_THAT(speaker_suggestions("m1", false), IsEmpty());
  EXPECT_EQ(speaker_suggestions("m2", false).size(), 2u);
}

TEST_F(Annotations, CategorySuggestionsTagsFirstAndAtomicReplacement) {
  const std::vector<NewCategorySuggestion> proposed{
      {"folder", 0, "Clients", 0.6}, {"tag", 4, "budget", 0.8}, {"tag", 0, "Alpha", 0.5}};
  ASSERT_TRUE(db_.replace_category_suggestions("m1", proposed));
  EXPECT_THAT(category_suggestions("m1", false),
              ElementsAre("tag:Alpha:pending", "tag:budget:pending", "folder:Clients:pending"));
  const auto rows = db_.list_category_suggestions("m1", false).value();
  EXPECT_EQ(rows[1].target_id, 4);
  ASSERT_TRUE(db_.set_category_suggestion_status(rows[1].id, "accepted"));
  EXPECT_EQ(db_.get_category_suggestion(rows[1].id).value()->status, "accepted");
  EXPECT_THAT(category_suggestions("m1", true), ElementsAre("tag:Alpha:pending", "folder:Clients:pending"));

  const std::vector<NewCategorySuggestion> twice{{"tag", 0, "x", 0.5}, {"tag", 0, "x", 0.6}};
  auto refused = db_.replace_category_suggestions("m1", twice);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().text(), ::testing::StartsWith("replace category suggestions: UNIQUE constraint failed"));
  EXPECT_EQ(category_suggestions("m1", false).size(), 3u);
  EXPECT_EQ(db_.get_category_suggestion(9999).value(), std::nullopt);
}

}  // namespace
}  // namespace minutari::test
