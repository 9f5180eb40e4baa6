#pragma once

#include "core/db/db.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace minutari::test {

// A fresh database in a temporary folder, with a second raw connection for arranging what the methods under
// test cannot (forced failures, odd stored values).
class DbFixture : public ::testing::Test {
 protected:
  DbFixture();

  std::filesystem::path file() const { return dir_ / "db.sqlite"; }
  db::sqlite::Connection raw();
  // A meeting row with only the columns a query needs.
  void add_meeting(const std::string& id, int64_t started_at = 1'700'000'000, std::string_view status = "done");

  TempDir dir_;
  db::Db db_;
};

}  // namespace minutari::test
