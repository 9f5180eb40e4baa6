#include "core/db/db.hpp"
#include "core/db/folder_tree.hpp"
#include "core/db/meeting_reader.hpp"
#include "core/db/user_text.hpp"

namespace minutari::db {

Status Db::move_folder(int64_t id, std::optional<int64_t> parent_id) {
  return locked([&](sqlite::Connection& c) {
    return move_tree_folder(c, meeting_folder_tree, id, parent_id, "check folder cycle", "move folder");
  });
}

Result<std::vector<FolderRow>> Db::list_folders() {
  return locked("list folders", [](sqlite::Connection& c) { return list_tree_folders(c, meeting_folder_tree); });
}

Result<int64_t> Db::create_folder(std::string_view name, std::optional<int64_t> parent_id) {
  auto trimmed = required_text(name, meeting_folder_tree.empty_name_message);
  if (!trimmed) return std::unexpected(std::move(trimmed.error()));
  return locked("create folder", [&](sqlite::Connection& c) {
    return insert_tree_folder(c, meeting_folder_tree, *trimmed, parent_id);
  });
}

Status Db::delete_folder(int64_t id) {
  return locked("delete folder",
                [&](sqlite::Connection& c) { return c.execute("DELETE FROM folders WHERE id = ?1", id); });
}

Result<std::vector<FolderCount>> Db::folder_counts() {
  // Counted in SQL like the meetings of a range: a row the condition leaves out forms no group, so a folder id
  // that cannot be read is never met here.
  static const std::string sql = "SELECT folder_id, COUNT(*) FROM meetings WHERE " + status_in("status", {"'done'"}) +
                                 " AND " + readable_meeting() + " GROUP BY folder_id";
  return locked("folder counts", [](sqlite::Connection& c) { return c.query(sql, read_folder_count); });
}

Status Db::rename_folder(int64_t id, std::string_view name) {
  return locked("rename folder", [&](sqlite::Connection& c) {
    return c.execute("UPDATE folders SET name = ?2 WHERE id = ?1", id, text::trim_white_space(name));
  });
}

Result<std::optional<MeetingRow>> Db::delete_meeting(std::string_view id) {
  // Read and deleted under one hold: the row given back is the row deleted, so the caller removes the files
  // it really named even when a finalisation renames them at the same time.
  return locked([&](sqlite::Connection& c) -> Result<std::optional<MeetingRow>> {
    MINUTARI_TRY_CTX(row, select_meeting(c, id), "get meeting");
    if (auto deleted = c.execute("DELETE FROM meetings WHERE id = ?1", id); !deleted) {
      return std::unexpected(std::move(deleted.error()).context("delete meeting row"));
    }
    return row;
  });
}

Status Db::rename_meeting(std::string_view id, std::string_view title) {
  return locked("rename meeting", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meetings SET title = ?2 WHERE id = ?1", id, title);
  });
}

Result<std::vector<MeetingRow>> Db::meetings_in_folder(std::optional<int64_t> folder_id, int64_t limit) {
  return locked("meetings in folder", [&](sqlite::Connection& c) {
    if (!folder_id) {
      return c.query_readable("SELECT " + meeting_columns("m") +
                         " FROM meetings m WHERE m.folder_id IS NULL ORDER BY m.started_at DESC LIMIT ?1",
                     read_meeting, limit);
    }
    return c.query_readable(subtree_of_first_parameter(meeting_folder_tree) + "SELECT " + meeting_columns("m") +
                       " FROM meetings m WHERE m.folder_id IN (SELECT id FROM sub) ORDER BY m.started_at DESC "
                       "LIMIT ?2",
                   read_meeting, *folder_id, limit);
  });
}

Result<std::vector<MeetingRow>> Db::delete_failed_meetings() {
  auto failed = list_meetings_by_status(meeting_status::failed);
  if (!failed) return failed;
  for (const auto& meeting : *failed) {
    auto deleted = locked("delete failed row", [&](sqlite::Connection& c) {
      return c.execute("DELETE FROM meetings WHERE id = ?1", meeting.id);
    });
    if (!deleted) return std::unexpected(std::move(deleted.error()));
  }
  return failed;
}

Status Db::move_meeting_to_folder(std::string_view id, std::optional<int64_t> folder_id) {
  return locked("move meeting to folder", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meetings SET folder_id = ?2 WHERE id = ?1", id, folder_id);
  });
}

Result<std::vector<MeetingRow>> Db::list_meetings_by_status(std::string_view status) {
  return locked("list meetings by status", [&](sqlite::Connection& c) {
    return c.query_readable("SELECT " + meeting_columns("m") + " FROM meetings m WHERE " +
                                status_in("m.status", {"?1"}) + " ORDER BY m.started_at DESC",
                            read_meeting, status);
  });
}

}  // namespace minutari::db
