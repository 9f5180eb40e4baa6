#include "core/interface/library_access.hpp"

#include "core/db/db.hpp"
#include "core/paths.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace minutari::interface {

std::string library_unavailable_reason() {
  auto database = paths::db_path();
  if (!database) return "The library cannot be found: " + database.error().text();
  const auto folder = database->parent_path();
  if (const Error* failed = db::open_error())
    return "The library in " + paths::shown_path(folder) + " cannot be opened: " + failed->text();
  // A database on a read-only file system opens, and every change to it then fails.
  std::vector<std::filesystem::path> places{folder, *database};
  if (auto audio = paths::audio_dir(); audio && std::filesystem::exists(*audio)) places.push_back(*audio);
  for (const auto& place : places) {
    if (::access(place.c_str(), W_OK) != 0)
      return "The library in " + paths::shown_path(folder) + " cannot be written: " + std::strerror(errno);
  }
  return {};
}

}  // namespace minutari::interface
