#include "core/db/db.hpp"
#include "core/db/meeting_reader.hpp"
#include "core/db/user_text.hpp"

namespace minutari::db {
namespace {

Result<TagRow> read_tag(const sqlite::Statement& row) {
  TagRow tag;
  if (auto read = row.read(tag.id, tag.name); !read) return std::unexpected(std::move(read.error()));
  return tag;
}

}  // namespace

Result<std::vector<TagCount>> Db::tag_counts() {
  static const std::string sql =
      "SELECT mt.tag_id, COUNT(*) FROM meeting_tags mt JOIN meetings m ON m.id = mt.meeting_id WHERE " +
      status_in("m.status", {"'done'"}) + " AND " + readable_meeting("m") + " GROUP BY mt.tag_id";
  return locked("tag counts", [](sqlite::Connection& c) {
    return c.query(sql, [](const sqlite::Statement& row) -> Result<TagCount> {
      TagCount count;
      if (auto read = row.read(count.tag_id, count.count); !read) return std::unexpected(std::move(read.error()));
      return count;
    });
  });
}

Result<int64_t> Db::upsert_tag(std::string_view name) {
  auto trimmed = required_text(name, "empty tag name");
  if (!trimmed) return std::unexpected(std::move(trimmed.error()));
  // One hold for both statements, so the id read back is that of the name just upserted.
  return locked("upsert tag", [&](sqlite::Connection& c) -> Result<int64_t> {
    // By text: a name another program stored as a BLOB is the same tag, which the unique index cannot see.
    constexpr std::string_view named = "SELECT id FROM tags WHERE CAST(name AS TEXT) = ?1";
    if (auto inserted = c.execute("INSERT INTO tags (name) SELECT ?1 WHERE NOT EXISTS (" + std::string(named) + ")",
                                  *trimmed);
        !inserted) {
      return std::unexpected(std::move(inserted.error()));
    }
    return c.query_value<int64_t>(std::string(named) + " ORDER BY id LIMIT 1", *trimmed);
  });
}

Result<std::vector<MeetingRow>> Db::meetings_with_tag(int64_t tag_id, int64_t limit) {
  return locked("meetings with tag", [&](sqlite::Connection& c) {
    return c.query_readable("SELECT " + meeting_columns("m") +
                       " FROM meetings m JOIN meeting_tags mt ON mt.meeting_id = m.id WHERE mt.tag_id = ?1 "
                       "ORDER BY m.started_at DESC LIMIT ?2",
                   read_meeting, tag_id, limit);
  });
}

Status Db::add_tag_to_meeting(std::string_view meeting_id, int64_t tag_id) {
  return locked("add tag to meeting", [&](sqlite::Connection& c) {
    return c.execute("INSERT OR IGNORE INTO meeting_tags (meeting_id, tag_id) VALUES (?1, ?2)", meeting_id, tag_id);
  });
}

Result<std::vector<TagRow>> Db::list_tags_for_meeting(std::string_view meeting_id) {
  return locked("list meeting tags", [&](sqlite::Connection& c) {
    return c.query(
        "SELECT t.id, t.name FROM tags t JOIN meeting_tags mt ON mt.tag_id = t.id WHERE mt.meeting_id = ?1 "
        "ORDER BY CAST(t.name AS TEXT)",
        read_tag, meeting_id);
  });
}

Status Db::remove_tag_from_meeting(std::string_view meeting_id, int64_t tag_id) {
  return locked("remove tag from meeting", [&](sqlite::Connection& c) {
    return c.execute("DELETE FROM meeting_tags WHERE meeting_id = ?1 AND tag_id = ?2", meeting_id, tag_id);
  });
}

Result<std::vector<TagRow>> Db::list_tags() {
  return locked("list tags", [](sqlite::Connection& c) {
    return c.query("SELECT id, name FROM tags ORDER BY CAST(name AS TEXT)", read_tag);
  });
}

}  // namespace minutari::db
