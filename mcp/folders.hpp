#pragma once

#include "mcp/library.hpp"

#include <cstdint>
#include <string>
#include <vector>

// Folders as an assistant names them: by their path from the top ("Sales & Logistics/Archive"), by their
// own name, or by id. Names need not be unique: two folders of one name under different parents are both
// meant by that name.
namespace minutari::mcp {

struct FolderPath {
  int64_t id = 0;
  std::string name;
  std::string path;  // the names from the top down, joined by "/"
};

std::vector<FolderPath> folder_paths(const std::vector<library::Folder>& folders);

// The ids of the folders whose path or whose own name is `wanted`; empty for none.
std::vector<int64_t> folders_named(const std::vector<FolderPath>& folders, const std::string& wanted);

}  // namespace minutari::mcp
