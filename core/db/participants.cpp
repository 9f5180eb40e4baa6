#include "core/db/batch_writes.hpp"
#include "core/db/db.hpp"

namespace minutari::db {

Result<std::vector<std::string>> Db::list_meeting_participants(std::string_view meeting_id) {
  return locked("list meeting participants", [&](sqlite::Connection& c) {
    return c.query("SELECT name FROM meeting_participants WHERE meeting_id = ?1 ORDER BY seen DESC, name",
                   sqlite::first_column<std::string>, meeting_id);
  });
}

Status Db::replace_meeting_participants(std::string_view meeting_id, std::span<const Participant> participants) {
  return locked("replace meeting participants", [&](sqlite::Connection& c) {
    // OR IGNORE: of two equal names the first stays.
    return replace_meeting_rows(c, meeting_id, "DELETE FROM meeting_participants WHERE meeting_id = ?1",
                                "INSERT OR IGNORE INTO meeting_participants (meeting_id, name, seen) VALUES (?1, ?2, ?3)",
                                participants, [&](sqlite::Statement& insert, const Participant& p) {
                                  return insert.bind(meeting_id, p.name, p.seen);
                                });
  });
}

}  // namespace minutari::db
