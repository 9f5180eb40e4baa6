#include "core/db/schema.hpp"
#include "core/fnv.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace minutari::db {
namespace {

constexpr std::string_view create_history = R"sql(
CREATE TABLE IF NOT EXISTS schema_history (
  version INT4 PRIMARY KEY,
  name VARCHAR(255),
  applied_on VARCHAR(255),
  checksum VARCHAR(255)
))sql";

struct AppliedMigration {
  int64_t version = 0;
  std::string name;
  std::string checksum;
};

std::string full_name(int64_t version, std::string_view name) { return fmt::format("V{}__{}", version, name); }

// FNV-1a (64 bits) over the name, the version and the SQL text: stable across builds and platforms.
std::string checksum_of(const Migration& migration) {
  const std::string_view separator("\0", 1);
  uint64_t hash = fnv1a_64(migration.name);
  hash = fnv1a_64(separator, hash);
  hash = fnv1a_64(std::to_string(migration.version), hash);
  hash = fnv1a_64(separator, hash);
  return std::to_string(fnv1a_64(migration.sql, hash));
}

std::string rfc3339_now() {
  return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z",
                     std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

Result<AppliedMigration> read_applied(const sqlite::Statement& row) {
  AppliedMigration applied;
  if (auto read = row.read(applied.version, applied.name, applied.checksum); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return applied;
}

// A recorded migration whose built-in counterpart has another name or text means the database was made by
// a different schema history: refuse it rather than run queries against an unknown schema.
Status verify(const std::vector<AppliedMigration>& applied) {
  const auto built_in = migrations();
  for (const auto& row : applied) {
    const auto match = std::ranges::find(built_in, row.version, &Migration::version);
    if (match == built_in.end()) continue;
    const std::string expected = checksum_of(*match);
    if (row.name != match->name || row.checksum != expected) {
      return fail(fmt::format("applied migration {} (checksum {}) differs from the built-in {} (checksum {})",
                              full_name(row.version, row.name), row.checksum,
                              full_name(match->version, match->name), expected));
    }
  }
  return {};
}

Status apply(sqlite::Connection& connection, const Migration& migration) {
  auto transaction = sqlite::Transaction::begin(connection);
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  if (auto applied = connection.execute_batch(migration.sql); !applied) return applied;
  auto recorded = connection.execute(
      "INSERT INTO schema_history (version, name, applied_on, checksum) VALUES (?1, ?2, ?3, ?4)",
      migration.version, migration.name, rfc3339_now(), checksum_of(migration));
  if (!recorded) return recorded;
  return transaction->commit();
}

}  // namespace

Result<bool> run_migrations(sqlite::Connection& connection) {
  if (auto created = connection.execute_batch(create_history); !created) {
    return std::unexpected(std::move(created.error()).context("create migration history"));
  }
  auto applied = connection.query("SELECT version, name, checksum FROM schema_history ORDER BY version ASC",
                                  read_applied);
  if (!applied) return std::unexpected(std::move(applied.error()).context("read migration history"));
  if (auto verified = verify(*applied); !verified) return std::unexpected(std::move(verified.error()));

  // Only what lies above the newest recorded version runs: a gap below it stays a gap, and a version
  // recorded by a newer build leaves this build nothing to do.
  const int64_t newest = applied->empty() ? 0 : applied->back().version;
  for (const auto& migration : migrations()) {
    if (!applied->empty() && migration.version <= newest) continue;
    if (auto done = apply(connection, migration); !done) {
      return std::unexpected(
          std::move(done.error()).context("apply migration " + full_name(migration.version, migration.name)));
    }
  }
  return applied->empty();
}

}  // namespace minutari::db
