// Which library the server reads, and reading a large one: no library at all, the demo library while demo
// mode is on, and 10,000 meetings.
#include "tests/mcp/mcp_fixture.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace minutari::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

fs::path library_folder() { return fs::path(std::getenv("XDG_DATA_HOME")) / "Minutari"; }

TEST_F(McpServer, WithoutALibraryEveryToolAnswersEmptyAndNothingIsCreated) {
  McpSession session(server());
  session.initialize();
  EXPECT_EQ(structured(session.call("list_meetings")).at("total"), 0);
  EXPECT_EQ(session.call("list_meetings").at("content").at(0).at("text"), "No meetings match.");
  EXPECT_TRUE(structured(session.call("search_meetings", {{"query", "anything"}})).at("passages").empty());
  EXPECT_TRUE(structured(session.call("list_action_points")).at("action_points").empty());
  EXPECT_TRUE(session.call("get_meeting", {{"meeting_id", "x"}}).value("isError", false));
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.rest(), "");
  EXPECT_NE(session.errors().find("no library to read"), std::string::npos) << session.errors();
  EXPECT_FALSE(fs::exists(library_folder() / "db.sqlite"));
}

TEST_F(McpServer, ReadsTheDemoLibraryWhileDemoModeIsOn) {
  add_meeting("11111111-0000-4000-8000-000000000001", "My own meeting", 0);
  {
    auto demo = ok(db::Db::open(library_folder() / "demo" / "db.sqlite"));
    db::MeetingRow row{.id = "22222222-0000-4000-8000-000000000002", .started_at = 1'767'000'000,
                       .mic_path = "/d.mic", .sys_path = "/d.sys", .status = "done"};
    row.title = "Demo meeting";
    ok(demo.insert_full_meeting(row));
  }
  const auto titles = [&] {
    McpSession session(server());
    session.initialize();
    const json listed = structured(session.call("list_meetings"));
    std::vector<std::string> found;
    for (const auto& meeting : listed.at("meetings")) found.push_back(meeting.at("title"));
    return found;
  };
  EXPECT_EQ(titles(), std::vector<std::string>{"My own meeting"});
  // The application keeps its user defaults with QSettings: organisation and application "Minutari".
  fs::create_directories(config_home_ / "config" / "Minutari");
  std::ofstream(config_home_ / "config" / "Minutari" / "Minutari.conf") << "[General]\nMnutaDemoMode=true\n";
  EXPECT_EQ(titles(), std::vector<std::string>{"Demo meeting"});
}

TEST_F(McpServer, ServesALibraryOfTenThousandMeetings) {
  constexpr int meetings = 10'000, lines = 30;
  const auto id_of = [](int m) { return fmt::format("{:08x}-0000-4000-8000-{:012x}", m, m); };
  ok(db().all_or_nothing([&]() -> Status {
    for (int m = 0; m < meetings; ++m) {
      db::MeetingRow row{.id = id_of(m), .started_at = 1'700'000'000 + int64_t{m} * 3600, .mic_path = "/m.mic",
                         .sys_path = "/m.sys", .status = "done"};
      row.title = fmt::format("Meeting {}", m);
      if (auto inserted = db().insert_full_meeting(row); !inserted) return inserted;
      for (int s = 0; s < lines; ++s) {
        const std::string text = m == 7777 && s == 12 ? "the quetzal budget is final"
                                                      : fmt::format("line {} of meeting {} about the numbers", s, m);
        if (auto added = db().insert_segment(row.id, s * 5000, s * 5000 + 4000, "Speaker 1", text); !added) {
          return std::unexpected(added.error());
        }
      }
      if (auto action = db().insert_action_point(row.id, fmt::format("Follow up {}", m), std::nullopt); !action) {
        return std::unexpected(action.error());
      }
    }
    return {};
  }));
  McpSession session(server());
  session.initialize();

  const json listed = structured(session.call("list_meetings", {{"limit", 500}}));
  EXPECT_EQ(listed.at("total"), meetings);
  ASSERT_EQ(listed.at("meetings").size(), 500u);
  EXPECT_EQ(listed.at("meetings").at(0).at("id"), id_of(meetings - 1));

  const json found = structured(session.call("search_meetings", {{"query", "quetzal"}}));
  ASSERT_EQ(found.at("passages").size(), 1u);
  EXPECT_EQ(found.at("passages").at(0).at("meeting_id"), id_of(7777));
  EXPECT_EQ(found.at("passages").at(0).at("start_ms"), 12 * 5000);

  std::vector<std::string> texts;
  json cursor = nullptr;
  do {
    json arguments{{"meeting_id", id_of(7777)}, {"limit", 7}};
    if (!cursor.is_null()) arguments["cursor"] = cursor;
    const json page = structured(session.call("get_transcript", arguments));
    for (const auto& segment : page.at("segments")) texts.push_back(segment.at("text"));
    cursor = page.at("next_cursor");
  } while (!cursor.is_null() && texts.size() <= lines);
  ASSERT_EQ(texts.size(), std::size_t{lines});
  EXPECT_EQ(texts[12], "the quetzal budget is final");

  const json actions = structured(session.call("list_action_points", {{"limit", 500}})).at("action_points");
  ASSERT_EQ(actions.size(), 500u);
  EXPECT_EQ(actions.at(0).at("meeting_id"), id_of(meetings - 1));
}

}  // namespace
}  // namespace minutari::test
