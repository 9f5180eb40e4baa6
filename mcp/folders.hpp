#pragma once

#include "mcp/library.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Folders as an assistant names them: by their path from the top ("Sales & Logistics/Archive"), by their
// own name, or by id. Names need not be unique: two folders of one name under different parents are both
// meant by that name. A path is worked out only for the folders asked about: the paths of all folders of a
// deep tree together take time and memory in the square of its depth.
namespace minutari::mcp {

class FolderTree {
 public:
  explicit FolderTree(std::vector<library::Folder> folders);
  FolderTree(const FolderTree&) = delete;
  FolderTree& operator=(const FolderTree&) = delete;

  bool contains(int64_t id) const { return by_id_.contains(id); }
  // The names from the top down, joined by "/"; none for an id of no folder.
  std::optional<std::string> path(int64_t id) const;
  // The ids of the folders whose path or whose own name is `wanted`; empty for none.
  std::vector<int64_t> named(std::string_view wanted) const;
  std::size_t size() const { return folders_.size(); }
  // The folders' paths in the order the library lists its folders, as many as take at most `max_length`
  // bytes together.
  std::vector<std::string> paths(std::size_t max_length) const;

 private:
  // The folder and those above it, from the folder up. A walk up stops at the top, at a parent that is gone,
  // and after as many steps as there are folders, should the stored parents ever form a loop; with
  // `max_length`, also once the names so far are longer than that.
  std::vector<const library::Folder*> lineage(const library::Folder& folder,
                                              std::size_t max_length = std::string::npos) const;

  std::vector<library::Folder> folders_;
  std::map<int64_t, const library::Folder*> by_id_;
};

}  // namespace minutari::mcp
