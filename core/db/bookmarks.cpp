#include "core/db/db.hpp"
#include "core/db/folder_tree.hpp"
#include "core/db/user_text.hpp"

#include <algorithm>
#include <chrono>

namespace minutari::db {
namespace {

constexpr std::string_view select_bookmarks =
    "SELECT b.id, b.meeting_id, b.segment_id, b.start_ms, b.char_start, b.char_end, b.speaker, b.quote, b.note, "
    "b.folder_id, b.created_at, m.title FROM bookmarks b LEFT JOIN meetings m ON m.id = b.meeting_id ";

Result<BookmarkRow> read_bookmark(const sqlite::Statement& row) {
  BookmarkRow b;
  auto read = row.read(b.id, b.meeting_id, b.segment_id, b.start_ms, b.char_start, b.char_end, b.speaker, b.quote,
                       b.note, b.folder_id, b.created_at, b.meeting_title);
  if (!read) return std::unexpected(std::move(read.error()));
  return b;
}

std::string_view order_by(BookmarkSort sort) {
  switch (sort) {
    case BookmarkSort::by_meeting:
      return "ORDER BY m.started_at DESC, b.start_ms ASC";
    case BookmarkSort::by_speaker:
      return "ORDER BY b.speaker COLLATE NOCASE, b.created_at DESC";
    case BookmarkSort::by_quote:
      return "ORDER BY b.quote COLLATE NOCASE, b.created_at DESC";
    case BookmarkSort::newest:
      break;
  }
  return "ORDER BY b.created_at DESC, b.id DESC";
}

int64_t now_unix_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

}  // namespace

Result<int64_t> Db::insert_bookmark(std::string_view meeting_id, std::optional<int64_t> segment_id,
                                    int64_t start_ms, std::optional<int64_t> char_start,
                                    std::optional<int64_t> char_end, std::optional<std::string_view> speaker,
                                    std::string_view quote, std::optional<int64_t> folder_id) {
  auto trimmed = required_text(quote, "empty bookmark quote");
  if (!trimmed) return std::unexpected(std::move(trimmed.error()));
  const int64_t created_at = now_unix_ms();
  return locked("insert bookmark", [&](sqlite::Connection& c) -> Result<int64_t> {
    auto inserted = c.execute(
        "INSERT INTO bookmarks (meeting_id, segment_id, start_ms, char_start, char_end, speaker, quote, note, "
        "folder_id, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL, ?8, ?9)",
        meeting_id, segment_id, start_ms, char_start, char_end, speaker, *trimmed, folder_id, created_at);
    if (!inserted) return std::unexpected(std::move(inserted.error()));
    return sqlite3_last_insert_rowid(c.get());
  });
}

Result<std::vector<BookmarkRow>> Db::list_bookmarks(BookmarkFilter filter, BookmarkSort sort) {
  return locked("list bookmarks", [&](sqlite::Connection& c) {
    const auto order = order_by(sort);
    switch (filter.kind) {
      case BookmarkFilter::Kind::unfiled:
        return c.query(std::string(select_bookmarks) + "WHERE b.folder_id IS NULL " + std::string(order),
                       read_bookmark);
      case BookmarkFilter::Kind::folder:
        return c.query(std::string(select_bookmarks) + "WHERE b.folder_id = ?1 " + std::string(order), read_bookmark,
                       filter.folder_id);
      case BookmarkFilter::Kind::all:
        break;
    }
    return c.query(std::string(select_bookmarks) + std::string(order), read_bookmark);
  });
}

Result<std::vector<BookmarkRow>> Db::list_bookmarks_for_meeting(std::string_view meeting_id) {
  return locked("list bookmarks for meeting", [&](sqlite::Connection& c) {
    return c.query(std::string(select_bookmarks) + "WHERE b.meeting_id = ?1 ORDER BY b.start_ms ASC, b.id ASC",
                   read_bookmark, meeting_id);
  });
}

Status Db::move_bookmark(int64_t id, std::optional<int64_t> folder_id) {
  return locked("move bookmark", [&](sqlite::Connection& c) {
    return c.execute("UPDATE bookmarks SET folder_id = ?2 WHERE id = ?1", id, folder_id);
  });
}

Status Db::update_bookmark_note(int64_t id, std::optional<std::string_view> note) {
  std::optional<std::string> stored;
  if (note) {
    if (auto trimmed = text::trim_white_space(*note); !trimmed.empty()) stored = std::move(trimmed);
  }
  return locked("update bookmark note", [&](sqlite::Connection& c) {
    return c.execute("UPDATE bookmarks SET note = ?2 WHERE id = ?1", id, stored);
  });
}

Status Db::delete_bookmark(int64_t id) {
  return locked("delete bookmark",
                [&](sqlite::Connection& c) { return c.execute("DELETE FROM bookmarks WHERE id = ?1", id); });
}

Result<int64_t> Db::total_bookmark_count() {
  return locked("total bookmark count",
                [](sqlite::Connection& c) { return c.query_value<int64_t>("SELECT COUNT(*) FROM bookmarks"); });
}

Result<int64_t> Db::unfiled_bookmark_count() {
  return locked("unfiled bookmark count", [](sqlite::Connection& c) {
    return c.query_value<int64_t>("SELECT COUNT(*) FROM bookmarks WHERE folder_id IS NULL");
  });
}

Result<std::vector<FolderCount>> Db::bookmark_folder_counts() {
  return locked("bookmark folder counts", [](sqlite::Connection& c) {
    return c.query("SELECT folder_id, COUNT(*) FROM bookmarks GROUP BY folder_id", read_folder_count);
  });
}

Result<std::vector<BookmarkFolderRow>> Db::list_bookmark_folders() {
  return locked("list bookmark folders",
                [](sqlite::Connection& c) { return list_tree_folders(c, bookmark_folder_tree); });
}

Result<int64_t> Db::create_bookmark_folder(std::string_view name, std::optional<int64_t> parent_id) {
  auto trimmed = required_text(name, bookmark_folder_tree.empty_name_message);
  if (!trimmed) return std::unexpected(std::move(trimmed.error()));
  return locked("create bookmark folder", [&](sqlite::Connection& c) {
    return insert_tree_folder(c, bookmark_folder_tree, *trimmed, parent_id);
  });
}

Status Db::rename_bookmark_folder(int64_t id, std::string_view name) {
  return locked("rename bookmark folder", [&](sqlite::Connection& c) {
    return c.execute("UPDATE bookmark_folders SET name = ?2 WHERE id = ?1", id, text::trim_white_space(name));
  });
}

Status Db::move_bookmark_folder(int64_t id, std::optional<int64_t> parent_id) {
  return locked([&](sqlite::Connection& c) {
    return move_tree_folder(c, bookmark_folder_tree, id, parent_id, "move bookmark folder", "move bookmark folder");
  });
}

Status Db::delete_bookmark_folder(int64_t id) {
  return locked("delete bookmark folder",
                [&](sqlite::Connection& c) { return c.execute("DELETE FROM bookmark_folders WHERE id = ?1", id); });
}

}  // namespace minutari::db
