#pragma once

#include "core/db/db.hpp"
#include "tests/support/env.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/mcp_session.hpp"
#include "tests/support/store_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace minutari::test {

// The folder of the library the server reads, demo mode off.
inline std::filesystem::path library_folder() {
  return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Minutari";
}

// A library of the test's own, open for writing in this process while the server reads it, and settings of
// the test's own (demo mode off unless a test switches it on).
class McpServer : public ::testing::Test {
 protected:
  McpServer() : config_("XDG_CONFIG_HOME", (config_home_ / "config").string()) {}

  db::Db& db() { return home_.database(); }

  // A done meeting with a transcript; `started_at` hours after a fixed day.
  void add_meeting(const std::string& id, const std::string& title, int hour,
                   const std::vector<std::pair<std::string, std::string>>& lines = {}) {
    db::MeetingRow row{.id = id, .started_at = 1'767'000'000 + int64_t{hour} * 3600, .mic_path = "/m.mic",
                       .sys_path = "/m.sys", .status = "done"};
    row.ended_at = row.started_at + 1800;
    row.title = title;
    row.app_name = "Zoom";
    ok(db().insert_full_meeting(row));
    int64_t at = 0;
    for (const auto& [speaker, text] : lines) {
      ok(db().insert_segment(id, at, at + 4000, speaker, text));
      at += 5000;
    }
  }

  // The ids of a library of `meetings` done meetings, an hour apart, each with `lines` transcript lines
  // about the numbers and an action point; meeting 7777's line 12 alone speaks of a quetzal.
  static std::string large_library_id(int m) { return fmt::format("{:08x}-0000-4000-8000-{:012x}", m, m); }
  void fill_large_library(int meetings, int lines) {
    ok(db().all_or_nothing([&]() -> Status {
      for (int m = 0; m < meetings; ++m) {
        db::MeetingRow row{.id = large_library_id(m), .started_at = 1'700'000'000 + int64_t{m} * 3600,
                           .mic_path = "/m.mic", .sys_path = "/m.sys", .status = "done"};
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
  }

  // Runs `sql` on the library file beside the core's own connection, as another program would.
  static void execute(const std::string& sql) {
    sqlite3* library = nullptr;
    ASSERT_EQ(sqlite3_open((library_folder() / "db.sqlite").c_str(), &library), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(library, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(library);
    sqlite3_close(library);
  }

  std::string server() const { return MINUTARI_MCP_SERVER; }

  TempDir config_home_;
  ScopedEnv config_;
  LibraryHome home_;
};

// The structured result of a tools/call that must have succeeded, which also carries its text.
inline nlohmann::json structured(const nlohmann::json& result) {
  EXPECT_FALSE(result.value("isError", false)) << result.dump();
  EXPECT_EQ(result.at("content").at(0).at("type"), "text");
  return result.value("structuredContent", nlohmann::json());
}

}  // namespace minutari::test
