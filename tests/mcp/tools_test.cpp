// The five tools over a small library that covers every filter: folders nested, tags, speakers, action points.
#include "tests/mcp/mcp_fixture.hpp"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

namespace minutari::test {
namespace {

using nlohmann::json;

const std::string budget = "11111111-0000-4000-8000-000000000001";
const std::string hiring = "22222222-0000-4000-8000-000000000002";
const std::string standup = "33333333-0000-4000-8000-000000000003";

// `count` Cyrillic letters, two bytes each.
std::string cyrillic(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "ж";
  return text;
}

// "2026-…T…Z" of a meeting's start, `hour` as add_meeting counts it.
std::string utc(int hour) {
  const std::time_t at = 1'767'000'000 + hour * 3600;
  std::tm fields{};
  gmtime_r(&at, &fields);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
  return text;
}

std::vector<std::string> ids(const json& meetings) {
  std::vector<std::string> found;
  for (const auto& meeting : meetings) found.push_back(meeting.at("id"));
  return found;
}

class McpTools : public McpServer {
 protected:
  McpTools() {
    add_meeting(standup, "Standup", 0, {{"Alice", "Nothing blocking today"}});
    add_meeting(hiring, "Hiring plan", 24, {{"Carol", "We hire two engineers"}});
    add_meeting(budget, "Budget review", 48,
                {{"Alice", "We need to cut the travel budget"},
                 {"Bob", "I agree about the travel costs"},
                 {"Alice", "Let us meet again on Friday"}});
    ok(db().set_meeting_summary(budget, "Travel budget cut by ten percent.", "local"));
    const int64_t finance = ok(db().create_folder("Finance", std::nullopt));
    const int64_t quarter = ok(db().create_folder("Q1", finance));
    ok(db().move_meeting_to_folder(budget, finance));
    ok(db().move_meeting_to_folder(hiring, quarter));
    const int64_t planning = ok(db().upsert_tag("planning"));
    ok(db().add_tag_to_meeting(budget, planning));
    ok(db().add_tag_to_meeting(hiring, planning));
    const std::vector<db::Participant> people{{"Alice", 3}, {"Bob", 2}};
    ok(db().replace_meeting_participants(budget, people));
    ok(db().insert_action_point(budget, "Send the revised budget", "Bob"));
    const int64_t booked = ok(db().insert_action_point(budget, "Book a room", std::nullopt));
    ok(db().mark_action_point_done(booked, true));
    ok(db().insert_action_point(hiring, "Post the job ad", std::nullopt));
    session_.initialize();
  }

  McpSession session_{server()};
};

TEST_F(McpTools, ListMeetingsAppliesEveryFilterNewestFirst) {
  struct Case {
    json arguments;
    std::vector<std::string> expected;
    int total;
  };
  const std::vector<Case> cases{
      {json::object(), {budget, hiring, standup}, 3},
      {{{"folder", "Finance"}}, {budget, hiring}, 2},
      {{{"folder", "Q1"}}, {hiring}, 1},
      {{{"tag", "planning"}}, {budget, hiring}, 2},
      {{{"speaker", "Alice"}}, {budget, standup}, 2},
      {{{"tag", "planning"}, {"speaker", "Alice"}}, {budget}, 1},
      {{{"from", utc(24)}}, {budget, hiring}, 2},
      {{{"to", utc(24)}}, {hiring, standup}, 2},
      {{{"from", utc(1)}, {"to", utc(47)}}, {hiring}, 1},
      {{{"limit", 1}}, {budget}, 3},
  };
  for (const auto& test : cases) {
    const json result = structured(session_.call("list_meetings", test.arguments));
    EXPECT_EQ(ids(result.at("meetings")), test.expected) << test.arguments.dump();
    EXPECT_EQ(result.at("total"), test.total) << test.arguments.dump();
  }
  const json first = structured(session_.call("list_meetings", {{"limit", 1}})).at("meetings").at(0);
  EXPECT_EQ(first.at("title"), "Budget review");
  EXPECT_EQ(first.at("duration_seconds"), 1800);
  EXPECT_EQ(first.at("application"), "Zoom");
}

TEST_F(McpTools, SearchFindsMeetingsAndTranscriptPassages) {
  const json found = session_.call("search_meetings", {{"query", "budget"}});
  const json result = structured(found);
  EXPECT_EQ(result.at("semantic"), false);
  ASSERT_EQ(ids(result.at("meetings")), std::vector<std::string>{budget});
  EXPECT_EQ(result.at("meetings").at(0).at("matched_in"), json({"title", "summary"}));
  ASSERT_EQ(result.at("passages").size(), 1u);
  const json& passage = result.at("passages").at(0);
  EXPECT_EQ(passage.at("meeting_id"), budget);
  EXPECT_EQ(passage.at("meeting_title"), "Budget review");
  EXPECT_EQ(passage.at("speaker"), "Alice");
  EXPECT_EQ(passage.at("text"), "We need to cut the travel budget");
  EXPECT_NE(passage.at("snippet").get<std::string>().find("**budget**"), std::string::npos) << passage.dump();
  EXPECT_EQ(passage.at("match"), "keyword");
  EXPECT_NE(found.at("content").at(0).at("text").get<std::string>().find("Budget review"), std::string::npos);

  const json speaker = structured(session_.call("search_meetings", {{"query", "Carol"}}));
  EXPECT_EQ(speaker.at("meetings").at(0).at("matched_speakers"), json({"Carol"}));

  const json nothing = session_.call("search_meetings", {{"query", "zebra"}, {"limit", 5}});
  EXPECT_TRUE(structured(nothing).at("meetings").empty());
  EXPECT_EQ(nothing.at("content").at(0).at("text"), "Nothing in the library matches \"zebra\".");
}

TEST_F(McpTools, GetMeetingGivesEverythingButTheTranscript) {
  const json meeting = structured(session_.call("get_meeting", {{"meeting_id", budget}}));
  EXPECT_EQ(meeting.at("title"), "Budget review");
  EXPECT_EQ(meeting.at("duration_seconds"), 1800);
  EXPECT_TRUE(meeting.at("ended_at").is_string());
  EXPECT_EQ(meeting.at("participants"), json({"Alice", "Bob"}));
  EXPECT_EQ(meeting.at("tags"), json({"planning"}));
  EXPECT_EQ(meeting.at("folder"), "Finance");
  EXPECT_EQ(meeting.at("summary"), "Travel budget cut by ten percent.");
  const json actions = meeting.at("action_points");
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].at("text"), "Send the revised budget");
  EXPECT_EQ(actions[0].at("assignee"), "Bob");
  EXPECT_EQ(actions[0].at("done"), false);
  EXPECT_EQ(actions[1].at("assignee"), nullptr);
  EXPECT_EQ(actions[1].at("done"), true);

  const json bare = structured(session_.call("get_meeting", {{"meeting_id", standup}}));
  EXPECT_EQ(bare.at("folder"), nullptr);
  EXPECT_EQ(bare.at("summary"), nullptr);
  EXPECT_TRUE(bare.at("tags").empty());
}

TEST_F(McpTools, GetTranscriptPagesWithACursorAndKeepsToTheTimeRange) {
  const json first = structured(session_.call("get_transcript", {{"meeting_id", budget}, {"limit", 2}}));
  ASSERT_EQ(first.at("segments").size(), 2u);
  EXPECT_EQ(first.at("segments").at(1).at("speaker"), "Bob");
  EXPECT_EQ(first.at("segments").at(1).at("start_ms"), 5000);
  EXPECT_EQ(first.at("segments").at(1).at("time"), "0:05");
  ASSERT_TRUE(first.at("next_cursor").is_string());
  const json second = structured(
      session_.call("get_transcript", {{"meeting_id", budget}, {"limit", 2}, {"cursor", first.at("next_cursor")}}));
  ASSERT_EQ(second.at("segments").size(), 1u);
  EXPECT_EQ(second.at("segments").at(0).at("text"), "Let us meet again on Friday");
  EXPECT_EQ(second.at("next_cursor"), nullptr);

  const json range = structured(
      session_.call("get_transcript", {{"meeting_id", budget}, {"from_seconds", 4.5}, {"to_seconds", 10}}));
  ASSERT_EQ(range.at("segments").size(), 1u);
  EXPECT_EQ(range.at("segments").at(0).at("speaker"), "Bob");
}

// An assistant reads the fields in the order they are written, the meeting's id and title first: answers keep
// their keys in that order, not sorted.
TEST_F(McpTools, AnswersKeepTheirKeysInTheirOrder) {
  struct Case {
    std::string tool;
    json arguments;
    std::string object;  // a JSON pointer into the structured content
    std::vector<std::string> keys;
  };
  const std::vector<std::string> meeting{"id", "title", "started_at", "duration_seconds", "application", "status"};
  std::vector<std::string> whole_meeting = meeting;
  whole_meeting.insert(whole_meeting.end(), {"ended_at", "participants", "tags", "folder", "summary", "action_points"});
  const std::vector<Case> cases{
      {"list_meetings", json::object(), "", {"total", "meetings"}},
      {"list_meetings", json::object(), "/meetings/0", meeting},
      {"get_meeting", {{"meeting_id", budget}}, "", whole_meeting},
      {"get_meeting", {{"meeting_id", budget}}, "/action_points/0", {"id", "text", "assignee", "done"}},
      {"get_transcript", {{"meeting_id", budget}}, "", {"meeting_id", "title", "segments", "next_cursor"}},
      {"get_transcript", {{"meeting_id", budget}}, "/segments/0", {"start_ms", "end_ms", "time", "speaker", "text"}},
      {"search_meetings", {{"query", "travel"}}, "/passages/0",
       {"meeting_id", "meeting_title", "start_ms", "end_ms", "time", "speaker", "text", "snippet", "match"}},
      {"list_action_points", json::object(), "/action_points/0",
       {"id", "text", "assignee", "meeting_id", "meeting_title", "meeting_started_at"}},
  };
  int id = 100;
  for (const auto& test : cases) {
    const json request{{"jsonrpc", "2.0"}, {"id", ++id}, {"method", "tools/call"},
                       {"params", {{"name", test.tool}, {"arguments", test.arguments}}}};
    const auto answer = nlohmann::ordered_json::parse(session_.exchange(request.dump()));
    const auto& object = answer.at("result").at("structuredContent").at(nlohmann::ordered_json::json_pointer(test.object));
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    EXPECT_EQ(keys, test.keys) << test.tool << " " << test.object;
  }
}

TEST_F(McpTools, ListActionPointsGivesOpenOnesNewestMeetingFirst) {
  const json actions = structured(session_.call("list_action_points")).at("action_points");
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].at("text"), "Send the revised budget");
  EXPECT_EQ(actions[0].at("meeting_title"), "Budget review");
  EXPECT_EQ(actions[1].at("text"), "Post the job ad");
  EXPECT_EQ(actions[1].at("meeting_id"), hiring);
  EXPECT_EQ(structured(session_.call("list_action_points", {{"limit", 1}})).at("action_points").size(), 1u);
}

// A meeting row another program wrote with a value its field cannot hold is left out of every answer, with its
// passages and action points, and the rest is answered; each call that meets the row logs it once, however many
// of the call's reads meet it.
TEST_F(McpTools, AMeetingRowThatCannotBeReadIsLeftOutAndLoggedOncePerCall) {
  const auto left_out_logged = [&] {
    const std::string errors = session_.errors(), line = "a row was left out, it cannot be read";
    std::size_t count = 0;
    for (auto at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1)) ++count;
    return count;
  };
  // The meetings a list's entries name under `key`.
  const auto listed = [](const std::string& list, const std::string& key) {
    return [=](const json& result) {
      std::vector<std::string> named;
      for (const auto& entry : result.at("structuredContent").at(list)) named.push_back(entry.at(key));
      return json(named);
    };
  };
  const auto total = [](const json& result) { return result.at("structuredContent").at("total"); };
  const auto refused = [](const json& result) { return json(result.value("isError", false)); };
  struct Call {
    std::string tool;
    json arguments;
    std::function<json(const json&)> answer;
    json expected;
  };
  // Read whole, each answer would name the budget review too: its title, summary and lines speak of the budget,
  // one line says "we", and one of its action points is open.
  const std::vector<Call> calls{
      {"list_meetings", json::object(), listed("meetings", "id"), {hiring, standup}},
      {"list_meetings", json::object(), total, 2},
      {"search_meetings", {{"query", "we"}}, listed("passages", "meeting_id"), {hiring}},
      {"search_meetings", {{"query", "budget"}}, listed("meetings", "id"), json::array()},
      {"list_action_points", json::object(), listed("action_points", "meeting_id"), {hiring}},
      {"get_meeting", {{"meeting_id", budget}}, refused, true},
      {"get_transcript", {{"meeting_id", budget}}, refused, true},
  };
  const db::MeetingRow stored = home_.meeting(budget);
  for (const std::string change : {"started_at = 1.5", "ended_at = X'00'", "folder_id = 'x'"}) {
    execute(fmt::format("UPDATE meetings SET {} WHERE id = '{}'", change, budget));
    for (const auto& call : calls) {
      const std::size_t logged_before = left_out_logged();
      const json result = session_.call(call.tool, call.arguments);
      EXPECT_EQ(call.answer(result), call.expected) << change << ": " << call.tool << " " << result.dump();
      EXPECT_EQ(left_out_logged() - logged_before, 1u) << change << ": " << call.tool << "\n" << session_.errors();
    }
    execute(fmt::format("UPDATE meetings SET started_at = {}, ended_at = {}, folder_id = {} WHERE id = '{}'",
                        stored.started_at, stored.ended_at.value(), stored.folder_id.value(), budget));
  }
}

TEST_F(McpTools, BadArgumentsGiveAToolErrorThatSaysWhatIsWrong) {
  struct Case {
    std::string tool;
    json arguments;
    std::string says;
  };
  const std::vector<Case> cases{
      {"search_meetings", json::object(), "The argument \"query\" is required."},
      {"search_meetings", {{"query", "  "}}, "must not be empty"},
      {"search_meetings", {{"query", 5}}, "must be a string"},
      {"search_meetings", {{"query", std::string(501, 'a')}}, "longer than 500"},
      {"search_meetings", {{"query", "a"}, {"limit", 0}}, "whole number from 1 to 100"},
      {"search_meetings", {{"query", "a"}, {"limit", 2.5}}, "whole number from 1 to 100"},
      {"list_meetings", {{"folder", "Nope"}}, "No folder named \"Nope\". The folders are: Finance, Finance/Q1."},
      {"list_meetings", {{"folder_id", 999}}, "No folder has the id 999."},
      {"list_meetings", {{"folder", "Finance"}, {"folder_id", 1}}, "not both"},
      {"list_meetings", {{"tag", "urgent"}}, "No tag named \"urgent\""},
      {"list_meetings", {{"from", "yesterday"}}, "must be a date"},
      {"list_meetings", {{"from", "2026-02-30"}}, "must be a date"},
      {"list_meetings", {{"to", "2026-03-01T25:00Z"}}, "must be a date"},
      {"list_meetings", {{"from", "2026-03-02"}, {"to", "2026-03-01"}}, "lies after"},
      {"list_meetings", {{"colour", "red"}}, "Unknown argument \"colour\""},
      {"list_meetings", json::array({1}), "must be a JSON object"},
      {"get_meeting", json::object(), "\"meeting_id\" is required"},
      {"get_meeting", {{"meeting_id", "nope"}}, "No meeting has the id \"nope\""},
      {"get_transcript", {{"meeting_id", "nope"}}, "No meeting has the id"},
      {"get_transcript", {{"meeting_id", budget}, {"cursor", "abc"}}, "cursor"},
      {"get_transcript", {{"meeting_id", budget}, {"cursor", "999"}}, "cursor"},
      {"get_transcript", {{"meeting_id", budget}, {"from_seconds", -1}}, "zero or more"},
      {"get_transcript", {{"meeting_id", budget}, {"from_seconds", 10}, {"to_seconds", 5}}, "less than"},
      {"list_action_points", {{"limit", "5"}}, "whole number from 1 to 500"},
      // Every integer one above its schema's maximum.
      {"search_meetings", {{"query", "a"}, {"limit", 101}}, "whole number from 1 to 100"},
      {"list_meetings", {{"limit", 501}}, "whole number from 1 to 500"},
      {"list_meetings", {{"folder_id", 9007199254740993}}, "whole number from 1 to 9007199254740992"},
      {"get_transcript", {{"meeting_id", budget}, {"limit", 1001}}, "whole number from 1 to 1000"},
      {"list_action_points", {{"limit", 501}}, "whole number from 1 to 500"},
      // Lengths count characters, not bytes.
      {"search_meetings", {{"query", cyrillic(501)}}, "longer than 500 characters"},
      // Prefixes that would expand to most of the index.
      {"search_meetings", {{"query", "t*"}}, "\"t*\" is too short a prefix"},
      {"search_meetings", {{"query", "budget tr*"}}, "\"tr*\" is too short a prefix"},
      {"search_meetings", {{"query", "\"travel bu\"*"}}, "too short a prefix"},
      {"search_meetings", {{"query", "bu*dget"}}, "too short a prefix"},
      // Text after a NUL would be left out of the search unseen.
      {"search_meetings", {{"query", std::string("budget\0travel", 13)}}, "must not contain a NUL character"},
      {"get_meeting", {{"meeting_id", budget + std::string(1, '\0')}}, "must not contain a NUL character"},
      // Signed or negative parts of a time or an offset.
      {"list_meetings", {{"from", "2026-03-01T-1:00:00"}}, "must be a date"},
      {"list_meetings", {{"to", "2026-03-01T11:-5:00Z"}}, "must be a date"},
      {"list_meetings", {{"from", "2026-03-01T11:05:-1"}}, "must be a date"},
      {"list_meetings", {{"from", "2026-03-01T11:00:00+-1:-5"}}, "must be a date"},
      {"list_meetings", {{"from", "2026-03-01T11:00:00+01:-5"}}, "must be a date"},
  };
  for (const auto& test : cases) {
    const json result = session_.call(test.tool, test.arguments);
    EXPECT_EQ(result.value("isError", false), true) << test.tool << " " << test.arguments.dump();
    const std::string text = result.at("content").at(0).at("text");
    EXPECT_NE(text.find(test.says), std::string::npos) << test.tool << " " << test.arguments.dump() << ": " << text;
    EXPECT_FALSE(result.contains("structuredContent"));
  }
  EXPECT_EQ(session_.request("ping").at("result"), json::object()) << "the server lives on";
}

TEST_F(McpTools, ReadsWhatTheApplicationWritesMeanwhileAndChangesNothing) {
  db::MeetingRow live{.id = "44444444-0000-4000-8000-000000000004", .started_at = 1'767'000'000 + 72 * 3600,
                      .mic_path = "/l.mic", .sys_path = "/l.sys", .status = "recording"};
  ok(db().insert_full_meeting(live));
  const json listed = structured(session_.call("list_meetings"));
  EXPECT_EQ(listed.at("total"), 4);
  EXPECT_EQ(listed.at("meetings").at(0).at("status"), "recording");
  // A second server starting up leaves the application's recording alone.
  McpSession another(server());
  another.initialize();
  EXPECT_EQ(structured(another.call("get_meeting", {{"meeting_id", live.id}})).at("status"), "recording");
  EXPECT_EQ(home_.meeting(live.id).status, "recording");
}

TEST_F(McpTools, FoldersAreFoundByPathByIdAndEveryFolderOfAName) {
  // A second "Q1", at the top, holding the standup.
  const int64_t other_q1 = ok(db().create_folder("Q1", std::nullopt));
  ok(db().move_meeting_to_folder(standup, other_q1));
  struct Case {
    json arguments;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {{{"folder", "Q1"}}, {hiring, standup}},
      {{{"folder", "Finance/Q1"}}, {hiring}},
      {{{"folder_id", other_q1}}, {standup}},
      {{{"folder", "Q1"}, {"tag", "planning"}}, {hiring}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(ids(structured(session_.call("list_meetings", test.arguments)).at("meetings")), test.expected)
        << test.arguments.dump();
  }
  EXPECT_EQ(structured(session_.call("get_meeting", {{"meeting_id", hiring}})).at("folder"), "Finance/Q1");
  EXPECT_EQ(structured(session_.call("get_meeting", {{"meeting_id", standup}})).at("folder"), "Q1");
}

// A chain of folders thousands deep, as another program may store: each call still names its folders, within
// the reading budget.
TEST_F(McpTools, FoldersThousandsDeepAreNamedWithinTheReadingBudget) {
  constexpr int depth = 4000;
  std::optional<int64_t> parent;
  std::string path;
  ok(db().all_or_nothing([&]() -> Status {
    for (int level = 0; level < depth; ++level) {
      const std::string name = fmt::format("Level {}", level);
      auto created = db().create_folder(name, parent);
      if (!created) return std::unexpected(created.error());
      parent = *created;
      path += (level == 0 ? "" : "/") + name;
    }
    return {};
  }));
  ok(db().move_meeting_to_folder(standup, *parent));
  const std::vector<std::string> folders{"Level 0", "Level 0/Level 1", fmt::format("Level {}", depth - 1)};
  for (const auto& folder : folders) {
    EXPECT_EQ(ids(structured(session_.call("list_meetings", {{"folder", folder}})).at("meetings")),
              std::vector<std::string>{standup})
        << folder;
  }
  EXPECT_EQ(structured(session_.call("get_meeting", {{"meeting_id", standup}})).at("folder"), path);
  // An unknown folder's error lists what fits in a few pages, not the gigabytes of every path.
  const json unknown = session_.call("list_meetings", {{"folder", "Nope"}});
  EXPECT_TRUE(unknown.value("isError", false));
  const std::string text = unknown.at("content").at(0).at("text");
  const std::string listed =
      "No folder named \"Nope\". The folders are: Finance, Level 0, Finance/Q1, Level 0/Level 1, ";
  EXPECT_TRUE(text.starts_with(listed))
      << text.substr(0, 200);
  EXPECT_TRUE(text.ends_with(" more.")) << text.substr(text.size() - std::min<std::size_t>(text.size(), 200));
  EXPECT_LT(text.size(), std::size_t{20'000});
}

// When not even one folder's path fits in the error, the error counts them.
TEST_F(McpTools, AnUnknownFolderAmongFoldersTooLongToListIsCounted) {
  const auto folders = ok(db().list_folders());
  for (const auto& folder : folders) ok(db().rename_folder(folder.id, std::string(10'001, 'x')));
  const json unknown = session_.call("list_meetings", {{"folder", "Nope"}});
  EXPECT_TRUE(unknown.value("isError", false));
  EXPECT_EQ(unknown.at("content").at(0).at("text"),
            fmt::format("No folder named \"Nope\". The library has {} folders, too long to list here.", folders.size()));
}

TEST_F(McpTools, SpeakersComeBackAsStoredAndLongTextsCountCharacters) {
  add_meeting("55555555-0000-4000-8000-000000000005", "Vendors", 72,
              {{"Okafor, Ada", "Shipping is late"}, {"Okafor", "I will call them"}, {"Ng", "Fine"}});
  const json found = structured(session_.call("search_meetings", {{"query", "okafor"}}));
  ASSERT_EQ(found.at("meetings").size(), 1u) << found.dump();
  EXPECT_EQ(found.at("meetings").at(0).at("matched_speakers"), json({"Okafor", "Okafor, Ada"}));

  // At the limit in characters, whatever they take in bytes: Cyrillic letters and emoji.
  std::string emoji;
  for (int i = 0; i < 500; ++i) emoji += "\U0001F600";
  for (const std::string& query : {cyrillic(500), emoji}) {
    const json result = session_.call("search_meetings", {{"query", query}});
    EXPECT_FALSE(result.value("isError", false)) << result.dump().substr(0, 300);
  }
  // A prefix of three letters is a search like any other.
  EXPECT_EQ(structured(session_.call("search_meetings", {{"query", "tra*"}})).at("passages").size(), 2u);
}

}  // namespace
}  // namespace minutari::test
