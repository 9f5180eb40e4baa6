#include "core/db/folder_tree.hpp"

namespace minutari::db {

std::string subtree_of_first_parameter(const FolderTree& tree) {
  return "WITH RECURSIVE sub(id) AS (SELECT ?1 UNION SELECT f.id FROM " + std::string(tree.table) +
         " f JOIN sub ON f.parent_id = sub.id) ";
}

Result<std::vector<FolderRow>> list_tree_folders(sqlite::Connection& connection, const FolderTree& tree) {
  return connection.query(
      "SELECT id, name, parent_id FROM " + std::string(tree.table) +
          " ORDER BY parent_id NULLS FIRST, CAST(name AS TEXT)",
      [](const sqlite::Statement& row) -> Result<FolderRow> {
        FolderRow folder;
        if (auto read = row.read(folder.id, folder.name, folder.parent_id); !read) {
          return std::unexpected(std::move(read.error()));
        }
        return folder;
      });
}

Result<int64_t> insert_tree_folder(sqlite::Connection& connection, const FolderTree& tree, std::string_view name,
                                   std::optional<int64_t> parent_id) {
  auto inserted =
      connection.execute("INSERT INTO " + std::string(tree.table) + " (name, parent_id) VALUES (?1, ?2)", name,
                         parent_id);
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  return sqlite3_last_insert_rowid(connection.get());
}

Status move_tree_folder(sqlite::Connection& connection, const FolderTree& tree, int64_t id,
                        std::optional<int64_t> parent_id, std::string_view check_context,
                        std::string_view move_context) {
  if (parent_id == id) return fail("cannot move a folder into itself");
  MINUTARI_TRY_CTX(transaction, sqlite::Transaction::begin(connection), std::string(move_context));
  if (parent_id) {
    MINUTARI_TRY_CTX(
        into_own_subtree,
        connection.query_value<bool>(
            subtree_of_first_parameter(tree) + "SELECT EXISTS(SELECT 1 FROM sub WHERE id = ?2)", id, *parent_id),
        std::string(check_context));
    if (into_own_subtree) return fail("cannot move a folder into its own descendant");
  }
  auto moved =
      connection.execute("UPDATE " + std::string(tree.table) + " SET parent_id = ?2 WHERE id = ?1", id, parent_id);
  if (!moved) return in_context(std::move(moved), move_context);
  return in_context(transaction.commit(), move_context);
}

Result<FolderCount> read_folder_count(const sqlite::Statement& row) {
  FolderCount count;
  if (auto read = row.read(count.folder_id, count.count); !read) return std::unexpected(std::move(read.error()));
  return count;
}

}  // namespace minutari::db
