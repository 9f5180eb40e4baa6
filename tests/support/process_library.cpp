#include "tests/support/process_library.hpp"

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace minutari::test {
namespace {

const std::filesystem::path& process_data_home() {
  static const TempDir folder;
  return folder.path();
}

}  // namespace

ProcessLibrary::ProcessLibrary() : xdg_("XDG_DATA_HOME", process_data_home().string()) {}

ProcessLibrary::~ProcessLibrary() {
  for (const auto& id : added_) {
    const auto removed = database().delete_meeting(id);
    EXPECT_TRUE(removed) << removed.error().text();
  }
}

db::Db& ProcessLibrary::database() const {
  db::Db* database = db::try_db();
  if (database == nullptr) throw std::runtime_error(db::open_error()->text());
  return *database;
}

Status ProcessLibrary::add_meeting(std::string_view id, int64_t started_at, std::string_view mic_path,
                                   std::string_view sys_path) {
  auto added = database().insert_meeting(id, started_at, mic_path, sys_path, "done");
  if (added) added_.emplace_back(id);
  return added;
}

}  // namespace minutari::test
