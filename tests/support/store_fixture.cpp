#include "tests/support/store_fixture.hpp"

#include <stdexcept>

namespace minutari::db {

void PrintTo(const FolderRow& folder, std::ostream* out) {
  *out << "{" << folder.id << ", \"" << folder.name << "\", ";
  if (folder.parent_id) {
    *out << *folder.parent_id;
  } else {
    *out << "top";
  }
  *out << "}";
}

}  // namespace minutari::db

namespace minutari::test {
namespace {

db::Db open_store(const std::filesystem::path& file) {
  auto db = db::Db::open(file);
  if (!db) throw std::runtime_error(db.error().text());
  return std::move(*db);
}

}  // namespace

StoreFixture::StoreFixture() : db_(open_store(file())) {}

db::sqlite::Connection StoreFixture::raw() {
  auto connection = db::sqlite::Connection::open(file().c_str(), SQLITE_OPEN_READWRITE);
  if (!connection) throw std::runtime_error(connection.error().text());
  if (auto keys = connection->execute_batch("PRAGMA foreign_keys = ON"); !keys) {
    throw std::runtime_error(keys.error().text());
  }
  return std::move(*connection);
}

void StoreFixture::add_meeting(const std::string& id, int64_t started_at, std::string_view status,
                               std::optional<int64_t> folder_id) {
  db::MeetingRow row;
  row.id = id;
  row.started_at = started_at;
  row.mic_path = "/a/" + id + ".mic.opus";
  row.sys_path = "/a/" + id + ".sys.opus";
  row.status = status;
  row.folder_id = folder_id;
  ok(db_.insert_full_meeting(row));
}

}  // namespace minutari::test
