#include "core/db/db.hpp"
#include "core/db/read_deadline.hpp"
#include "core/db/schema.hpp"
#include "core/db/search_marks.hpp"

#include <system_error>

namespace minutari::db {
namespace {

// No SQLite mutex: the handle's own mutex serialises every use of the connection.
constexpr int open_flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
constexpr int read_only_flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
// How long a statement waits on another connection's lock (the demo library's seeding handle).
constexpr int busy_timeout_ms = 5000;

// Reads through a memory map: the semantic scan touches every stored vector, and copying each page into
// SQLite's small page cache made it several times slower than its arithmetic. The map is address space over
// the OS's file cache, not memory of its own.
constexpr std::string_view pragmas =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA foreign_keys = ON;\n"
    "PRAGMA synchronous = NORMAL;\n"
    "PRAGMA mmap_size = 1073741824;";
// A reader takes the writer's journal mode as it finds it.
constexpr std::string_view read_only_pragmas = "PRAGMA mmap_size = 1073741824;";

Result<sqlite::Connection> connect(const std::filesystem::path& path, int flags) {
  const std::string& filename = path.native();
  if (filename.find('\0') != std::string::npos) return fail("path contains a NUL character");
  auto connection = sqlite::Connection::open(filename.c_str(), flags);
  if (!connection) return connection;
  sqlite3_extended_result_codes(connection->get(), 1);
  sqlite3_busy_timeout(connection->get(), busy_timeout_ms);
  if (auto added = register_match_spans(connection->get()); !added) return std::unexpected(std::move(added.error()));
  return connection;
}

}  // namespace

Result<Db> Db::open(const std::filesystem::path& path) {
  if (path.has_parent_path()) {
    std::error_code ignored;  // a missing folder makes the open itself fail, with SQLite's message
    std::filesystem::create_directories(path.parent_path(), ignored);
  }
  auto connection = connect(path, open_flags);
  if (!connection) return std::unexpected(std::move(connection.error()).context("open sqlite at " + path.string()));
  if (auto applied = connection->execute_batch(pragmas); !applied) {
    return std::unexpected(std::move(applied.error()).context("apply sqlite pragmas"));
  }
  // A read budget set in this process holds here too (a reader's own connection is no longer the only one).
  watch_read_deadline(connection->get(), Writes::run_to_their_end);
  auto migrated = run_migrations(*connection);
  if (!migrated) return std::unexpected(std::move(migrated.error()).context("migrate database"));
  if (*migrated) {
    if (auto defaults = apply_new_library_defaults(*connection); !defaults) {
      return std::unexpected(std::move(defaults.error()).context("apply new library defaults"));
    }
  }
  if (auto indexed = create_query_indexes(*connection); !indexed) {
    return std::unexpected(std::move(indexed.error()).context("create query indexes"));
  }
  if (auto work = create_work_tables(*connection); !work) {
    return std::unexpected(std::move(work.error()).context("create work tables"));
  }
  if (auto lengths = create_length_table(*connection); !lengths) {
    return std::unexpected(std::move(lengths.error()).context("create length table"));
  }
  // Meetings an earlier run left unfinished stay as they are: the application recovers their recordings.
  return Db(std::move(*connection));
}

Result<Db> Db::open_read_only(const std::filesystem::path& path) {
  auto connection = connect(path, read_only_flags);
  if (!connection) {
    return std::unexpected(std::move(connection.error()).context("open sqlite read-only at " + path.string()));
  }
  if (auto applied = connection->execute_batch(read_only_pragmas); !applied) {
    return std::unexpected(std::move(applied.error()).context("apply sqlite pragmas"));
  }
  watch_read_deadline(connection->get(), Writes::none);
  watch_lock_deadline(connection->get(), busy_timeout_ms);
  return Db(std::move(*connection));
}

bool Db::file_moved() {
  std::lock_guard lock(mutex_);
  int moved = 0;
  return sqlite3_file_control(connection_.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

Status Db::reopen_read_only() {
  std::lock_guard lock(mutex_);
  const std::filesystem::path path = sqlite3_db_filename(connection_.get(), "main");
  // SQLite opens a file lazily; without this check a missing one would only fail the next read.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) return fail("no database file at " + path.string());
  auto reopened = open_read_only(path);
  if (!reopened) return std::unexpected(std::move(reopened.error()));
  connection_ = std::move(reopened->connection_);
  // What the caches hold was read from the old file.
  speaker_labels_ = SpeakerLabels();
  embeddings_ = EmbeddingMatrix();
  return {};
}

}  // namespace minutari::db
