#pragma once

#include "core/db/sqlite.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace minutari::db {

// One built-in schema migration; its full name is "V<version>__<name>".
struct Migration {
  int64_t version;
  std::string_view name;
  std::string_view sql;  // one batch
};

// The migrations in ascending version.
std::span<const Migration> migrations();

// Brings the schema up to date: verifies the recorded history against the built-in migrations, then applies
// those numbered above the highest recorded one, each in its own transaction together with its history row.
// Tells whether the database had no history, that is whether it is a new library.
Result<bool> run_migrations(sqlite::Connection& connection);

// Sets the switches a library starts with where they differ from what the migrations leave.
Status apply_new_library_defaults(sqlite::Connection& connection);

// Adds the indexes that only serve queries, after the migrations; safe to run on every open.
Status create_query_indexes(sqlite::Connection& connection);

// Adds the tables of notes and pending work on meetings when missing; safe to run on every open.
Status create_work_tables(sqlite::Connection& connection);

// Adds the table of meetings' lengths when missing; safe to run on every open.
Status create_length_table(sqlite::Connection& connection);

}  // namespace minutari::db
