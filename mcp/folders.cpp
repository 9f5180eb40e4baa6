#include "mcp/folders.hpp"

#include <map>

namespace minutari::mcp {

std::vector<FolderPath> folder_paths(const std::vector<library::Folder>& folders) {
  std::map<int64_t, const library::Folder*> by_id;
  for (const auto& folder : folders) by_id.emplace(folder.id, &folder);
  std::vector<FolderPath> paths;
  paths.reserve(folders.size());
  for (const auto& folder : folders) {
    std::string path = folder.name;
    // A walk up stops at the top, at a parent that is gone, and after as many steps as there are folders,
    // should the stored parents ever form a loop.
    const library::Folder* at = &folder;
    for (std::size_t steps = 0; steps < folders.size(); ++steps) {
      const auto parent = by_id.find(at->parent_id);
      if (at->parent_id <= 0 || parent == by_id.end()) break;
      at = parent->second;
      path = at->name + "/" + path;
    }
    paths.push_back(FolderPath{.id = folder.id, .name = folder.name, .path = std::move(path)});
  }
  return paths;
}

std::vector<int64_t> folders_named(const std::vector<FolderPath>& folders, const std::string& wanted) {
  std::vector<int64_t> ids;
  for (const auto& folder : folders) {
    if (folder.path == wanted || folder.name == wanted) ids.push_back(folder.id);
  }
  return ids;
}

}  // namespace minutari::mcp
