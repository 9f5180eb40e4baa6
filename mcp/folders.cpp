#include "mcp/folders.hpp"

namespace minutari::mcp {

namespace {

std::string joined(const std::vector<const library::Folder*>& lineage) {
  std::string path;
  for (auto folder = lineage.rbegin(); folder != lineage.rend(); ++folder) {
    if (folder != lineage.rbegin()) path += '/';
    path += (*folder)->name;
  }
  return path;
}

}  // namespace

FolderTree::FolderTree(std::vector<library::Folder> folders) : folders_(std::move(folders)) {
  for (const auto& folder : folders_) by_id_.emplace(folder.id, &folder);
}

std::vector<const library::Folder*> FolderTree::lineage(const library::Folder& folder, std::size_t max_length) const {
  std::vector<const library::Folder*> line{&folder};
  std::size_t length = folder.name.size();
  for (std::size_t steps = 0; steps < folders_.size() && length <= max_length; ++steps) {
    const auto parent = by_id_.find(line.back()->parent_id);
    if (line.back()->parent_id <= 0 || parent == by_id_.end()) break;
    line.push_back(parent->second);
    length += 1 + parent->second->name.size();
  }
  return line;
}

std::optional<std::string> FolderTree::path(int64_t id) const {
  const auto folder = by_id_.find(id);
  if (folder == by_id_.end()) return std::nullopt;
  return joined(lineage(*folder->second));
}

std::vector<int64_t> FolderTree::named(std::string_view wanted) const {
  std::vector<int64_t> ids;
  for (const auto& folder : folders_) {
    // Only a folder whose name ends the wanted text can have it as its path.
    const bool path_is_wanted = wanted.ends_with(folder.name) && joined(lineage(folder, wanted.size())) == wanted;
    if (folder.name == wanted || path_is_wanted) ids.push_back(folder.id);
  }
  return ids;
}

std::vector<std::string> FolderTree::paths(std::size_t max_length) const {
  std::vector<std::string> listed;
  std::size_t length = 0;
  for (const auto& folder : folders_) {
    std::string path = joined(lineage(folder, max_length - length));
    if (path.size() > max_length - length) break;
    length += path.size();
    listed.push_back(std::move(path));
  }
  return listed;
}

}  // namespace minutari::mcp
