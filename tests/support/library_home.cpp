#include "tests/support/library_home.hpp"

#include "core/paths.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace minutari::test {

LibraryHome::LibraryHome() : xdg_("XDG_DATA_HOME", data_.path().string()) {}

std::filesystem::path LibraryHome::audio_dir() const {
  auto folder = paths::audio_dir();
  if (!folder) throw std::runtime_error(folder.error().text());
  return *folder;
}

db::Db& LibraryHome::database() const {
  db::Db* database = db::try_db();
  if (database == nullptr) throw std::runtime_error(db::open_error()->text());
  return *database;
}

db::MeetingRow LibraryHome::meeting(std::string_view id) const {
  auto row = database().get_meeting(id);
  EXPECT_TRUE(row) << row.error().text();
  EXPECT_TRUE(row && *row) << "no meeting " << id;
  return row && *row ? **row : db::MeetingRow{};
}

}  // namespace minutari::test
