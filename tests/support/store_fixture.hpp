#pragma once

#include "core/db/db.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace minutari::db {

// Readable folder rows in failed expectations.
void PrintTo(const FolderRow& folder, std::ostream* out);

}  // namespace minutari::db

namespace minutari::test {

// A fresh database file in a temporary folder, with a second plain connection for writing what the store
// itself never writes (damaged rows, triggers that inject failures).
class StoreFixture : public ::testing::Test {
 protected:
  StoreFixture();

  std::filesystem::path file() const { return dir_ / "db.sqlite"; }
  db::sqlite::Connection raw();

  // A meeting with placeholder track paths.
  void add_meeting(const std::string& id, int64_t started_at = 1'700'000'000, std::string_view status = "done",
                   std::optional<int64_t> folder_id = std::nullopt);

  TempDir dir_;
  db::Db db_;
};

// The value of a result that must have succeeded; fails the test with the error's text otherwise.
template <class T>
T ok(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().text());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The whole error text of a result that must have failed.
template <class T>
std::string error_text(const Result<T>& result) {
  return result ? std::string("<success>") : result.error().text();
}

}  // namespace minutari::test
