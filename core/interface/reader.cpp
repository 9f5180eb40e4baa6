#include "core/interface/reader.hpp"

#include "core/interface/with_db.hpp"

#include "core/db/db.hpp"
#include "core/db/read_deadline.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>

namespace minutari::interface {

namespace {

thread_local std::optional<std::string> read_failure;

// The database this reader reads, found without creating its folder.
Result<std::filesystem::path> database_to_read(bool demo) {
  auto library = paths::library_dir();
  if (!library) return std::unexpected(std::move(library.error()));
  const std::filesystem::path database = demo ? *library / "demo" / "db.sqlite" : *library / "db.sqlite";
  std::error_code ignored;
  if (!std::filesystem::exists(database, ignored)) {
    return fail("there is no Minutari library at " + database.parent_path().string());
  }
  return database;
}

}  // namespace

CoreResult library_open_read_only(bool demo) {
  // A reader logs what it leaves out of its answers as the application does.
  log::init_logging();
  // The process opens its database once and for good; until a database file exists it is only looked for.
  static std::mutex choosing;
  static bool chosen = false;
  {
    const std::lock_guard lock(choosing);
    if (!chosen) {
      auto database = database_to_read(demo);
      if (!database) return {.message = database.error().text(), .ok = false};
      paths::set_db_path_override(*database);
      db::use_read_only_database();
      chosen = true;
    }
  }
  if (const Error* failure = db::open_error()) return {.message = failure->text(), .ok = false};
  // The file stays open when it is removed or replaced, and would go on answering with what it held: the
  // one at the path now is read instead (the application removes and writes the demo library's anew).
  if (db::Db* db = db::try_db(); db != nullptr && db->file_moved() && !db->reopen_read_only()) {
    return {.message = "the library's database was removed since it was opened for reading, and none is back in "
                       "its place",
            .ok = false};
  }
  return {.message = {}, .ok = true};
}

void library_limit_reads(int64_t budget_ms) {
  if (budget_ms < 0) return db::stop_reads_at(std::nullopt);
  db::stop_reads_at(db::ReadClock::now() + std::chrono::milliseconds(budget_ms));
}

CoreResult library_begin_snapshot() {
  return on_database([](db::Db& db) { return db.begin_snapshot(); });
}

void library_end_snapshot() {
  db::Db* db = db::try_db();
  if (db == nullptr) return;
  if (auto ended = db->end_snapshot(); !ended) {
    std::fprintf(stderr, "library_end_snapshot refused: %s\n", ended.error().text().c_str());
  }
}

std::optional<std::string> library_take_read_error() { return std::exchange(read_failure, std::nullopt); }

void note_read_failure(const Error& failure) {
  if (!read_failure) read_failure = failure.chain().back();
}

}  // namespace minutari::interface
