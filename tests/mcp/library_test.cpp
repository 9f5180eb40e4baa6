// Which library the server reads, and reading a large one: no library at all, the demo library while demo
// mode is on, and 10,000 meetings.
#include "tests/mcp/mcp_fixture.hpp"

#include "core/interface/library.hpp"
#include "tests/support/opus_track.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace minutari::test {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

TEST_F(McpServer, AMissingLibraryIsAnErrorUntilTheApplicationCreatesIt) {
  McpSession session(server());
  session.initialize();
  const std::string missing = fmt::format("There is no Minutari library at {}.", library_folder().string());
  for (const auto& [tool, arguments] : std::vector<std::pair<std::string, json>>{
           {"list_meetings", json::object()}, {"search_meetings", {{"query", "anything"}}},
           {"get_meeting", {{"meeting_id", "x"}}}, {"list_action_points", json::object()}}) {
    const json result = session.call(tool, arguments);
    EXPECT_TRUE(result.value("isError", false)) << tool;
    EXPECT_EQ(result.at("content").at(0).at("text"), missing) << tool;
  }
  EXPECT_FALSE(fs::exists(library_folder())) << "the server creates nothing";

  add_meeting("11111111-0000-4000-8000-000000000001", "Created meanwhile", 0);
  const json listed = structured(session.call("list_meetings"));
  ASSERT_EQ(listed.at("total"), 1);
  EXPECT_EQ(listed.at("meetings").at(0).at("title"), "Created meanwhile");
  EXPECT_EQ(session.finish(), 0);
  EXPECT_EQ(session.rest(), "");
}

// A library file of one meeting titled `title`, where `speaker` speaks, at `path`, closed again, as the application
// leaves one it let go of (demo mode's library is removed and written anew each time it is switched on).
void write_library(const fs::path& path, const std::string& title, const std::string& speaker) {
  auto library = ok(db::Db::open(path));
  db::MeetingRow row{.id = "11111111-0000-4000-8000-000000000001", .started_at = 1'767'000'000,
                     .mic_path = "/m.mic", .sys_path = "/m.sys", .status = "done"};
  row.title = title;
  ok(library.insert_full_meeting(row));
  ok(library.insert_segment(row.id, 0, 1000, speaker, "hello"));
}

// A file removed or replaced stays open: the server lets go of it rather than answer from what nobody sees any
// more, says so while nothing is in its place, and reads whatever file is there at its next call, keeping
// nothing it had read from the old one (the speakers a search matches).
TEST_F(McpServer, ReadsTheLibraryFileThatIsBackOrReplacedItsOldOne) {
  const fs::path database = library_folder() / "db.sqlite";
  const fs::path aside = library_folder() / "db.sqlite.aside";
  write_library(database, "Kept", "Ada");
  McpSession session(server());
  session.initialize();
  const auto title = [&] {
    const json listed = structured(session.call("list_meetings"));
    EXPECT_EQ(listed.at("total"), 1) << listed.dump();
    return listed.at("meetings").at(0).at("title").get<std::string>();
  };
  const auto refused = [&](const std::string& tool, const json& arguments, const std::string& why) {
    const json result = session.call(tool, arguments);
    EXPECT_TRUE(result.value("isError", false)) << tool;
    EXPECT_NE(result.at("content").at(0).at("text").get<std::string>().find(why), std::string::npos) << result.dump();
  };
  // The speakers each found meeting matched, or the call's error.
  const auto speakers_found = [&](const std::string& query) {
    const json found = session.call("search_meetings", {{"query", query}});
    if (found.value("isError", false)) return found.at("content").at(0).at("text");
    json speakers = json::array();
    for (const json& meeting : structured(found).value("meetings", json::array()))
      speakers.push_back(meeting.at("matched_speakers"));
    return speakers;
  };
  ASSERT_EQ(title(), "Kept");
  EXPECT_EQ(speakers_found("Ada"), json({{"Ada"}}));

  fs::rename(database, aside);
  refused("list_meetings", json::object(), "was removed");
  std::ofstream(database) << "another program's file";
  refused("get_meeting", {{"meeting_id", "11111111-0000-4000-8000-000000000001"}}, "could not be read");

  // Back as a copy: another file than the one first opened, with the same meetings.
  fs::remove(database);
  fs::copy_file(aside, database);
  EXPECT_EQ(title(), "Kept");

  const fs::path replacement = library_folder() / "db.sqlite.new";
  write_library(replacement, "Written anew", "Grace");
  fs::rename(replacement, database);
  EXPECT_EQ(speakers_found("Grace"), json({{"Grace"}}));
  EXPECT_EQ(speakers_found("Ada"), json::array());
  EXPECT_EQ(title(), "Written anew");
  EXPECT_EQ(session.finish(), 0);
}

// A meeting's length comes from the library, not its tracks: they are gone here. Where the library keeps none
// (as a build that kept none left it) the server measures the tracks, and the application's own reads keep
// what they measured; a length measured for other times than the meeting's is not used.
TEST_F(McpServer, GivesTheLengthsTheLibraryKeepsWithoutOpeningTracks) {
  const std::string id = "11111111-0000-4000-8000-000000000001";
  add_meeting(id, "Recorded", 0);
  const fs::path mic = home_.audio_dir() / "a.mic.opus", sys = home_.audio_dir() / "a.sys.opus";
  write_tone_track(mic, 3 * 48000);
  write_tone_track(sys, 2 * 48000);
  ok(db().update_meeting_paths(id, mic.string(), sys.string(), "done"));
  const auto duration = [&](McpSession& session) {
    return structured(session.call("list_meetings")).at("meetings").at(0).at("duration_seconds").get<int64_t>();
  };
  {
    McpSession session(server());
    session.initialize();
    EXPECT_EQ(duration(session), 3);
  }
  ASSERT_EQ(interface::library_list_meetings(-1).size(), 1u);
  fs::remove(mic);
  fs::remove(sys);

  McpSession session(server());
  session.initialize();
  EXPECT_EQ(duration(session), 3);
  EXPECT_EQ(structured(session.call("get_meeting", {{"meeting_id", id}})).at("duration_seconds"), 3);
  const int64_t started_at = db().get_meeting(id).value().value().started_at;
  ok(db().update_meeting_end(id, started_at + 1000, "done"));
  EXPECT_EQ(duration(session), 1000);
  EXPECT_EQ(session.finish(), 0);
}

// A length is kept only as measured from the tracks, with the files it came from. While the audio folder is
// away a read keeps no end − start (nor takes one that an earlier build kept so as measured); once it is back
// the tracks' length is given and kept, and a track written anew at the same path is measured again.
TEST_F(McpServer, KeepsOnlyALengthMeasuredFromTheTracksAsTheyAreNow) {
  const std::string id = "11111111-0000-4000-8000-000000000001";
  add_meeting(id, "Recorded", 0);
  const fs::path audio = home_.audio_dir(), aside = audio.string() + ".aside";
  const fs::path mic = audio / "a.mic.opus", sys = audio / "a.sys.opus";
  write_tone_track(mic, 3 * 48000);
  write_tone_track(sys, 2 * 48000);
  ok(db().update_meeting_paths(id, mic.string(), sys.string(), "done"));
  const auto listed_duration = [&] {
    McpSession session(server());
    session.initialize();
    const json listed = structured(session.call("list_meetings"));
    EXPECT_EQ(session.finish(), 0);
    return listed.at("meetings").at(0).at("duration_seconds");
  };
  const auto kept = [&] {
    EXPECT_EQ(interface::library_list_meetings(-1).size(), 1u);  // as the application reads the library
    return ok(db::sqlite::Connection::open((library_folder() / "db.sqlite").c_str(), SQLITE_OPEN_READONLY))
        .query("SELECT length_secs FROM meeting_lengths", db::sqlite::first_column<int64_t>)
        .value();
  };

  fs::rename(audio, aside);
  EXPECT_THAT(kept(), IsEmpty()) << "end − start is no measured length";
  EXPECT_EQ(listed_duration(), 1800);
  execute("INSERT INTO meeting_lengths (meeting_id, started_at, ended_at, mic_path, sys_path, length_secs) "
          "SELECT id, started_at, ended_at, mic_path, sys_path, ended_at - started_at FROM meetings");

  fs::rename(aside, audio);
  EXPECT_EQ(listed_duration(), 3);
  EXPECT_THAT(kept(), ElementsAre(3));
  EXPECT_EQ(listed_duration(), 3);

  write_tone_track(mic, 5 * 48000);
  EXPECT_EQ(listed_duration(), 5);
  EXPECT_THAT(kept(), ElementsAre(5));
}

// Times another program stored that no meeting can have (the lowest 64-bit number, an end past the year
// 9999) or an end before the start are answered as unknown, never as a difference or a date made of them.
TEST_F(McpServer, ImpossibleStoredTimesAreUnknown) {
  add_meeting("11111111-0000-4000-8000-000000000001", "From no time", 2);
  add_meeting("11111111-0000-4000-8000-000000000002", "Ends before it starts", 1);
  add_meeting("11111111-0000-4000-8000-000000000003", "Never ends", 0);
  execute("UPDATE meetings SET started_at = -9223372036854775807 - 1 WHERE title = 'From no time';"
          "UPDATE meetings SET ended_at = started_at - 100 WHERE title = 'Ends before it starts';"
          "UPDATE meetings SET ended_at = 9223372036854775807 WHERE title = 'Never ends'");
  McpSession session(server());
  session.initialize();
  const json listed = session.call("list_meetings");
  const json meetings = structured(listed).at("meetings");
  ASSERT_EQ(meetings.size(), 3u) << listed.dump();
  for (const json& meeting : meetings) {
    SCOPED_TRACE(meeting.at("title").get<std::string>());
    EXPECT_TRUE(meeting.at("duration_seconds").is_null()) << meeting.dump();
    EXPECT_EQ(meeting.at("started_at").is_null(), meeting.at("title") == "From no time") << meeting.dump();
  }
  const std::string text = listed.at("content").at(0).at("text");
  EXPECT_NE(text.find("unknown date · From no time · unknown length"), std::string::npos) << text;
  const json never_ends =
      structured(session.call("get_meeting", {{"meeting_id", "11111111-0000-4000-8000-000000000003"}}));
  EXPECT_TRUE(never_ends.at("ended_at").is_null()) << never_ends.dump();
  EXPECT_EQ(session.finish(), 0);
}

TEST_F(McpServer, AReadThatFailsIsAToolErrorSayingWhatFailedNeverNotFound) {
  const std::string id = "11111111-0000-4000-8000-000000000001";
  const fs::path database = library_folder() / "db.sqlite";
  {
    auto library = ok(db::Db::open(database));
    db::MeetingRow row{.id = id, .started_at = 1'767'000'000, .mic_path = "/m.mic", .sys_path = "/m.sys", .status = "done"};
    row.title = "Locked away";
    ok(library.insert_full_meeting(row));
  }
  // Without the write-ahead log a writer's exclusive lock keeps readers out, which is the simplest way to
  // make every read fail while the file stays whole.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
  McpSession session(server());
  session.initialize();
  ASSERT_EQ(structured(session.call("get_meeting", {{"meeting_id", id}})).at("title"), "Locked away");
  {
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE; UPDATE meetings SET title = title;", nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(holder);
    for (const auto& [tool, arguments] : std::vector<std::pair<std::string, json>>{
             {"get_meeting", {{"meeting_id", id}}}, {"list_meetings", json::object()}}) {
      const json result = session.call(tool, arguments);
      EXPECT_TRUE(result.value("isError", false)) << tool << ": " << result.dump();
      EXPECT_EQ(result.at("content").at(0).at("text"), "The library could not be read: database is locked") << tool;
    }
    ASSERT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(holder);
  EXPECT_EQ(structured(session.call("get_meeting", {{"meeting_id", id}})).at("title"), "Locked away");
  EXPECT_EQ(session.finish(), 0);
  EXPECT_NE(session.errors().find("get_meeting: the library could not be read: database is locked"), std::string::npos)
      << session.errors();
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

TEST_F(McpServer, EachAnswerShowsTheLibraryInOneStateWhileTheApplicationWrites) {
  // The application adds a meeting with its transcript and three action points in one transaction and deletes
  // it again, over and over: no state of the library has the meeting without its lines or points, or points
  // without it.
  const std::string id = "66666666-0000-4000-8000-000000000006";
  const auto add = [&]() -> Status {
    db::MeetingRow row{.id = id, .started_at = 1'767'000'000, .mic_path = "/v.mic", .sys_path = "/v.sys", .status = "done"};
    row.title = "Coming and going";
    if (auto inserted = db().insert_full_meeting(row); !inserted) return inserted;
    for (int line = 0; line < 3; ++line) {
      if (auto added = db().insert_segment(id, line * 5000, line * 5000 + 4000, "Alice", fmt::format("Line {}", line));
          !added) {
        return std::unexpected(added.error());
      }
    }
    for (int point = 0; point < 3; ++point) {
      if (auto added = db().insert_action_point(id, fmt::format("Point {}", point), std::nullopt); !added) {
        return std::unexpected(added.error());
      }
    }
    return {};
  };
  ok(db().all_or_nothing(add));
  McpSession session(server());
  session.initialize();
  std::atomic<bool> writing{true};
  std::thread application([&] {
    while (writing) {
      ok(db().delete_meeting(id));
      ok(db().all_or_nothing(add));
    }
  });
  for (int round = 0; round < 300; ++round) {
    const json meeting = session.call("get_meeting", {{"meeting_id", id}});
    if (meeting.value("isError", false)) {
      EXPECT_NE(meeting.at("content").at(0).at("text").get<std::string>().find("No meeting has the id"),
                std::string::npos)
          << meeting.dump();
    } else {
      EXPECT_EQ(structured(meeting).at("action_points").size(), 3u) << meeting.dump();
    }
    const json transcript = session.call("get_transcript", {{"meeting_id", id}});
    if (!transcript.value("isError", false)) {
      EXPECT_EQ(structured(transcript).at("segments").size(), 3u) << transcript.dump();
    }
    const json actions = structured(session.call("list_action_points")).at("action_points");
    int of_meeting = 0;
    for (const auto& action : actions) {
      if (action.at("meeting_id") != id) continue;
      ++of_meeting;
      EXPECT_EQ(action.at("meeting_title"), "Coming and going") << action.dump();
      EXPECT_FALSE(action.at("meeting_started_at").get<std::string>().starts_with("1970")) << action.dump();
    }
    EXPECT_TRUE(of_meeting == 0 || of_meeting == 3) << actions.dump();
  }
  writing = false;
  application.join();
}

TEST_F(McpServer, ServesALibraryOfTenThousandMeetings) {
  constexpr int meetings = 10'000, lines = 30;
  const auto id_of = large_library_id;
  fill_large_library(meetings, lines);
  McpSession session(server());
  session.initialize();
  // A read the server's time budget stopped is asked again, as a user would: a busy machine may read ten
  // thousand meetings slower than the budget once, and what this checks is the answer.
  const auto answered = [&](const std::string& tool, const json& arguments) {
    json result;
    for (int attempt = 0; attempt < 5; ++attempt) {
      result = session.call(tool, arguments);
      const bool stopped = result.value("isError", false) &&
                           result.at("content").at(0).at("text").get<std::string>().find("could not be read within") !=
                               std::string::npos;
      if (!stopped) break;
    }
    return result;
  };

  const json listed = structured(answered("list_meetings", {{"limit", 500}}));
  EXPECT_EQ(listed.at("total"), meetings);
  ASSERT_EQ(listed.at("meetings").size(), 500u);
  EXPECT_EQ(listed.at("meetings").at(0).at("id"), id_of(meetings - 1));

  const json found = structured(answered("search_meetings", {{"query", "quetzal"}}));
  ASSERT_EQ(found.at("passages").size(), 1u);
  EXPECT_EQ(found.at("passages").at(0).at("meeting_id"), id_of(7777));
  EXPECT_EQ(found.at("passages").at(0).at("start_ms"), 12 * 5000);

  std::vector<std::string> texts;
  json cursor = nullptr;
  do {
    json arguments{{"meeting_id", id_of(7777)}, {"limit", 7}};
    if (!cursor.is_null()) arguments["cursor"] = cursor;
    const json page = structured(answered("get_transcript", arguments));
    for (const auto& segment : page.at("segments")) texts.push_back(segment.at("text"));
    cursor = page.at("next_cursor");
  } while (!cursor.is_null() && texts.size() <= lines);
  ASSERT_EQ(texts.size(), std::size_t{lines});
  EXPECT_EQ(texts[12], "the quetzal budget is final");

  const json actions = structured(answered("list_action_points", {{"limit", 500}})).at("action_points");
  ASSERT_EQ(actions.size(), 500u);
  EXPECT_EQ(actions.at(0).at("meeting_id"), id_of(meetings - 1));
}

}  // namespace
}  // namespace minutari::test
