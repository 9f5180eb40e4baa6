#pragma once

#include "core/db/sqlite.hpp"
#include "core/error.hpp"

#include <span>
#include <string_view>

// Writes of many rows at once, shared by the queries that replace a meeting's rows.
namespace minutari::db {

// Runs `insert_sql` once per row, prepared once; `bind_row(statement, row)` binds one row's values.
template <class Row, class BindRow>
Status insert_each(sqlite::Connection& connection, std::string_view insert_sql, std::span<const Row> rows,
                   BindRow&& bind_row) {
  auto insert = connection.prepare(insert_sql);
  if (!insert) return std::unexpected(std::move(insert.error()));
  for (const Row& row : rows) {
    if (auto bound = bind_row(*insert, row); !bound) return bound;
    if (auto ran = insert->run(); !ran) return ran;
    insert->reset();
  }
  return {};
}

// In one transaction: deletes the meeting's rows with `delete_sql` (?1 = meeting id), then inserts `rows` in
// order. On any failure the transaction is rolled back and the meeting keeps its old rows.
template <class Row, class BindRow>
Status replace_meeting_rows(sqlite::Connection& connection, std::string_view meeting_id, std::string_view delete_sql,
                            std::string_view insert_sql, std::span<const Row> rows, BindRow&& bind_row) {
  auto transaction = sqlite::Transaction::begin(connection);
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  if (auto deleted = connection.execute(delete_sql, meeting_id); !deleted) return deleted;
  if (auto inserted = insert_each(connection, insert_sql, rows, bind_row); !inserted) return inserted;
  return transaction->commit();
}

}  // namespace minutari::db
