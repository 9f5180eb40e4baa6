// A library written by another program may hold text that is not UTF-8: every tool reads it with U+FFFD in
// its place and the server goes on answering.
#include "tests/mcp/mcp_fixture.hpp"

namespace minutari::test {
namespace {

using nlohmann::json;

const std::string meeting_id = "44444444-0000-4000-8000-000000000004";
const std::string ill_formed = "Bad \x99\xfe title";
const std::string replaced = "Bad \xEF\xBF\xBD\xEF\xBF\xBD title";

class McpStoredText : public McpServer {
 protected:
  McpStoredText() {
    add_meeting(meeting_id, ill_formed, 0, {{ill_formed, "the budget " + ill_formed}});
    ok(db().insert_action_point(meeting_id, ill_formed, ill_formed));
    const std::vector<db::Participant> people{{ill_formed, 1}};
    ok(db().replace_meeting_participants(meeting_id, people));
    session_.initialize();
  }

  McpSession session_{server()};
};

TEST_F(McpStoredText, EveryToolReadsIllFormedTextAsReplacementCharacters) {
  const json listed = structured(session_.call("list_meetings")).at("meetings");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.at(0).at("title"), replaced);

  const json found = structured(session_.call("search_meetings", {{"query", "budget"}}));
  ASSERT_EQ(found.at("passages").size(), 1u);
  EXPECT_EQ(found.at("passages").at(0).at("text"), "the budget " + replaced);
  EXPECT_EQ(found.at("passages").at(0).at("speaker"), replaced);
  EXPECT_EQ(found.at("passages").at(0).at("meeting_title"), replaced);

  const json actions = structured(session_.call("list_action_points")).at("action_points");
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions.at(0).at("text"), replaced);
  EXPECT_EQ(actions.at(0).at("meeting_title"), replaced);

  const json meeting = structured(session_.call("get_meeting", {{"meeting_id", meeting_id}}));
  EXPECT_EQ(meeting.at("title"), replaced);
  EXPECT_EQ(meeting.at("participants"), json({replaced}));
  EXPECT_EQ(meeting.at("action_points").at(0).at("assignee"), replaced);

  const json transcript = structured(session_.call("get_transcript", {{"meeting_id", meeting_id}}));
  EXPECT_EQ(transcript.at("segments").at(0).at("speaker"), replaced);
}

// An id stored in bytes that are not UTF-8 comes with U+FFFD in their place, which no lookup by id finds: the
// passages and action points of its meeting still name that meeting and its start, not an untitled one of 1970.
TEST_F(McpStoredText, PassagesAndActionPointsOfAMeetingWhoseIdIsIllFormedNameItsMeeting) {
  const std::string id = "ill-\xff\xfe-id";
  add_meeting(id, "Quarry review", 5, {{"Ana", "the quarry budget"}});
  ok(db().insert_action_point(id, "Survey the quarry", std::nullopt));
  const std::string listed_id = "ill-\xEF\xBF\xBD\xEF\xBF\xBD-id";
  const json meeting = structured(session_.call("list_meetings")).at("meetings").at(0);
  ASSERT_EQ(meeting.at("id"), listed_id);

  const json found = structured(session_.call("search_meetings", {{"query", "quarry"}}));
  ASSERT_EQ(found.at("passages").size(), 1u);
  EXPECT_EQ(found.at("passages").at(0).at("meeting_id"), listed_id);
  EXPECT_EQ(found.at("passages").at(0).at("meeting_title"), "Quarry review");

  const json actions = structured(session_.call("list_action_points")).at("action_points");
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions.at(0).at("meeting_id"), listed_id);
  EXPECT_EQ(actions.at(0).at("meeting_title"), "Quarry review");
  EXPECT_EQ(actions.at(0).at("meeting_started_at"), meeting.at("started_at"));
}

}  // namespace
}  // namespace minutari::test
