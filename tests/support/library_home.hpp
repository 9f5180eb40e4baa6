#pragma once

#include "core/db/db.hpp"
#include "tests/support/env.hpp"
#include "tests/support/temp_dir.hpp"

#include <filesystem>
#include <string_view>

namespace minutari::test {

// A library of the test's own: XDG_DATA_HOME points into a fresh folder for the scope, so the process's
// database and audio folder are created there on first use. The process opens its database once, so a
// test process uses one of these at most (ctest runs each case in a process of its own).
class LibraryHome {
 public:
  LibraryHome();

  std::filesystem::path audio_dir() const;
  // The process's database; fails the test when it cannot be opened.
  db::Db& database() const;
  // The stored row; an empty row (and a test failure) when there is none.
  db::MeetingRow meeting(std::string_view id) const;

 private:
  TempDir data_;
  ScopedEnv xdg_;
};

}  // namespace minutari::test
