#pragma once

#include "core/db/catalogue.hpp"
#include "core/db/sqlite.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The meeting folders and the bookmark folders are two trees of one shape (id, name, parent_id; deleting a
// folder deletes its subtree), kept by the same statements on their own tables. Every function runs on a
// connection whose lock the caller holds.
namespace minutari::db {

struct FolderTree {
  std::string_view table;
  std::string_view empty_name_message;
};
inline constexpr FolderTree meeting_folder_tree{"folders", "empty folder name"};
inline constexpr FolderTree bookmark_folder_tree{"bookmark_folders", "empty bookmark folder name"};

// "WITH RECURSIVE sub(id) AS (...)": the folder bound to ?1 and every folder below it. UNION keeps each
// folder once, so even a parent chain damaged into a cycle ends the recursion.
std::string subtree_of_first_parameter(const FolderTree& tree);

// Top level first, then by parent id, each group by name (byte order): a client builds the tree by walking it.
Result<std::vector<FolderRow>> list_tree_folders(sqlite::Connection& connection, const FolderTree& tree);

// The name must already be trimmed and checked; gives the new id.
Result<int64_t> insert_tree_folder(sqlite::Connection& connection, const FolderTree& tree, std::string_view name,
                                   std::optional<int64_t> parent_id);

// Gives the folder a new parent (none: the top level) unless the folder would become its own ancestor,
// which is refused with "cannot move a folder into itself" or "cannot move a folder into its own
// descendant" (no context). The check and the update share one transaction, so no interleaving of moves
// can close a cycle. Failures of the check and of the move carry the two contexts given.
Status move_tree_folder(sqlite::Connection& connection, const FolderTree& tree, int64_t id,
                        std::optional<int64_t> parent_id, std::string_view check_context,
                        std::string_view move_context);

// A row of "SELECT folder_id, COUNT(*) ... GROUP BY folder_id".
Result<FolderCount> read_folder_count(const sqlite::Statement& row);

}  // namespace minutari::db
