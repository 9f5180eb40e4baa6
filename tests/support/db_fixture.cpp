#include "tests/support/db_fixture.hpp"

#include <stdexcept>

namespace minutari::test {
namespace {

db::Db open_db(const std::filesystem::path& file) {
  auto db = db::Db::open(file);
  if (!db) throw std::runtime_error(db.error().text());
  return std::move(*db);
}

}  // namespace

DbFixture::DbFixture() : db_(open_db(file())) {}

db::sqlite::Connection DbFixture::raw() {
  auto connection = db::sqlite::Connection::open(file().c_str(), SQLITE_OPEN_READWRITE);
  if (!connection) throw std::runtime_error(connection.error().text());
  return std::move(*connection);
}

void DbFixture::add_meeting(const std::string& id, int64_t started_at, std::string_view status) {
  auto inserted = db_.insert_meeting(id, started_at, "/a/" + id + ".mic.opus", "/a/" + id + ".sys.opus", status);
  ASSERT_TRUE(inserted) << inserted.error().text();
}

}  // namespace minutari::test
