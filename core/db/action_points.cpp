#include "core/db/db.hpp"

namespace minutari::db {
namespace {

Result<ActionPointRow> read_action_point(const sqlite::Statement& row) {
  ActionPointRow a;
  if (auto read = row.read(a.id, a.meeting_id, a.text, a.assignee, a.done, a.reminder_id); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return a;
}

}  // namespace

Result<std::vector<ActionPointRow>> Db::list_action_points(std::string_view meeting_id) {
  return locked("list action points", [&](sqlite::Connection& c) {
    return c.query(
        "SELECT id, meeting_id, text, assignee, done, reminder_id FROM action_points WHERE meeting_id = ?1 ORDER BY id",
        read_action_point, meeting_id);
  });
}

Result<std::vector<ActionPointRow>> Db::list_open_action_points(int64_t limit) {
  return locked("list open action points", [&](sqlite::Connection& c) {
    return c.query(
        "SELECT a.id, a.meeting_id, a.text, a.assignee, a.done, a.reminder_id FROM action_points a "
        "JOIN meetings m ON m.id = a.meeting_id WHERE a.done = 0 "
        "ORDER BY m.started_at DESC, m.id, a.id LIMIT ?1",
        read_action_point, limit);
  });
}

Result<int64_t> Db::insert_action_point(std::string_view meeting_id, std::string_view text,
                                        std::optional<std::string_view> assignee) {
  return locked("insert action point", [&](sqlite::Connection& c) -> Result<int64_t> {
    if (auto inserted = c.execute("INSERT INTO action_points (meeting_id, text, assignee) VALUES (?1, ?2, ?3)",
                                  meeting_id, text, assignee);
        !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
    return sqlite3_last_insert_rowid(c.get());
  });
}

Status Db::mark_action_point_done(int64_t id, bool done) {
  return locked("mark action point done", [&](sqlite::Connection& c) {
    return c.execute("UPDATE action_points SET done = ?2 WHERE id = ?1", id, done);
  });
}

Status Db::set_action_point_reminder_id(int64_t id, std::optional<std::string_view> reminder_id) {
  return locked("set action point reminder_id", [&](sqlite::Connection& c) {
    return c.execute("UPDATE action_points SET reminder_id = ?2 WHERE id = ?1", id, reminder_id);
  });
}

Result<uint64_t> Db::clear_action_points_for_meeting(std::string_view meeting_id) {
  return locked("clear action points for meeting", [&](sqlite::Connection& c) -> Result<uint64_t> {
    auto deleted = c.execute_changes("DELETE FROM action_points WHERE meeting_id = ?1", meeting_id);
    if (!deleted) return std::unexpected(std::move(deleted.error()));
    return static_cast<uint64_t>(*deleted);
  });
}

}  // namespace minutari::db
