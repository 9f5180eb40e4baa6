#include "core/db/sqlite.hpp"

#include "core/db/db.hpp"
#include "core/log.hpp"

#include <climits>

namespace minutari::db::sqlite {
namespace {

std::string_view storage_class_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "FLOAT";
    case SQLITE_TEXT: return "TEXT";
    case SQLITE_BLOB: return "BLOB";
    default: return "NULL";
  }
}

std::string column_label(sqlite3_stmt* statement, int index) {
  const char* name = sqlite3_column_name(statement, index);
  return "column " + std::to_string(index) + " (" + (name == nullptr ? "?" : name) + ")";
}

// The storage class of the column when it is one of `accepted`, else the error naming what was found.
Result<int> storage_class(sqlite3_stmt* statement, int index, std::span<const int> accepted,
                          std::string_view expected) {
  if (index < 0 || index >= sqlite3_column_count(statement)) {
    return fail("column " + std::to_string(index) + " does not exist");
  }
  const int type = sqlite3_column_type(statement, index);
  for (int ok : accepted) {
    if (type == ok) return type;
  }
  return fail(column_label(statement, index) + ": expected " + std::string(expected) + ", found " +
              std::string(storage_class_name(type)));
}

// What tells the row `statement` is on from any other: the bytes of each value it selected. Taken once the
// row's reader is done with it, since reading a value as bytes may convert it.
std::string row_values(sqlite3_stmt* statement) {
  std::string values;
  for (int index = 0; index < sqlite3_column_count(statement); ++index) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, index));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, index));
    values += std::to_string(size) + ':';
    if (bytes != nullptr) values.append(bytes, size);
  }
  return values;
}

// What SQL's typeof() calls a storage class.
std::string_view typeof_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "integer";
    case SQLITE_FLOAT: return "real";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "blob";
    default: return "null";
  }
}

}  // namespace

std::string holds_classes(std::string_view column, std::span<const int> classes, bool or_null) {
  // As a text reads every storage class, such a field can fail on a NULL alone.
  if (classes.size() == text_classes.size()) return or_null ? std::string() : std::string(column) + " IS NOT NULL";
  std::string condition = "typeof(" + std::string(column) + ") IN (";
  const auto add = [&](int type) {
    condition.append(condition.ends_with('(') ? "'" : ", '").append(typeof_name(type)).append("'");
  };
  for (const int type : classes) add(type);
  if (or_null) add(SQLITE_NULL);
  return condition + ")";
}

void Connection::log_left_out(const Statement& statement, const Error& why) {
  if (logged_left_out_ && !logged_left_out_->insert(why.text() + '\0' + row_values(statement.get())).second) return;
  MINUTARI_LOG_WARN("a row was left out, it cannot be read: {}", why.text());
}

Error last_error(sqlite3* connection) {
  const char* message = connection == nullptr ? nullptr : sqlite3_errmsg(connection);
  return Error(message == nullptr ? "out of memory" : message);
}

Result<bool> Statement::step() {
  switch (sqlite3_step(handle_.get())) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    default: return std::unexpected(last_error(sqlite3_db_handle(handle_.get())));
  }
}

Status Statement::run() {
  for (;;) {
    auto has_row = step();
    if (!has_row) return std::unexpected(std::move(has_row.error()));
    if (!*has_row) return {};
  }
}

void Statement::reset() {
  sqlite3_reset(handle_.get());
  sqlite3_clear_bindings(handle_.get());
}

Error Statement::bind_error(int index) const {
  return last_error(sqlite3_db_handle(handle_.get())).context("bind parameter " + std::to_string(index));
}

Status Statement::bind_one(int index, std::nullopt_t) {
  if (sqlite3_bind_null(handle_.get(), index) != SQLITE_OK) return std::unexpected(bind_error(index));
  return {};
}

Status Statement::bind_one(int index, int64_t value) {
  if (sqlite3_bind_int64(handle_.get(), index, value) != SQLITE_OK) return std::unexpected(bind_error(index));
  return {};
}

Status Statement::bind_one(int index, double value) {
  if (sqlite3_bind_double(handle_.get(), index, value) != SQLITE_OK) return std::unexpected(bind_error(index));
  return {};
}

Status Statement::bind_one(int index, std::string_view value) {
  // SQLite copies the text, so a temporary may be bound. An empty view may have no data pointer; "" keeps
  // it an empty text rather than NULL.
  const char* data = value.data() == nullptr ? "" : value.data();
  if (sqlite3_bind_text64(handle_.get(), index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
    return std::unexpected(bind_error(index));
  }
  return {};
}

Status Statement::bind_one(int index, std::span<const std::byte> value) {
  // A zero-length blob, not NULL, even for an empty span.
  const int rc = value.empty() ? sqlite3_bind_zeroblob(handle_.get(), index, 0)
                               : sqlite3_bind_blob64(handle_.get(), index, value.data(), value.size(),
                                                     SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) return std::unexpected(bind_error(index));
  return {};
}

Result<int64_t> Statement::integer_column(int index) const {
  auto type = storage_class(handle_.get(), index, integer_classes, "INTEGER");
  if (!type) return std::unexpected(std::move(type.error()));
  return sqlite3_column_int64(handle_.get(), index);
}

Result<double> Statement::double_column(int index) const {
  auto type = storage_class(handle_.get(), index, float_classes, "FLOAT");
  if (!type) return std::unexpected(std::move(type.error()));
  return sqlite3_column_double(handle_.get(), index);
}

Result<std::string_view> Statement::text_view(int index) const {
  auto type = storage_class(handle_.get(), index, text_classes, "TEXT");
  if (!type) return std::unexpected(std::move(type.error()));
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(handle_.get(), index));
  // A zero-length BLOB reads as no pointer at all.
  if (text == nullptr) {
    if (sqlite3_errcode(sqlite3_db_handle(handle_.get())) == SQLITE_NOMEM) return fail("out of memory");
    return std::string_view();
  }
  return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(handle_.get(), index)));
}

Result<std::span<const std::byte>> Statement::blob_view(int index) const {
  auto type = storage_class(handle_.get(), index, blob_classes, "BLOB");
  if (!type) return std::unexpected(std::move(type.error()));
  const auto* data = static_cast<const std::byte*>(sqlite3_column_blob(handle_.get(), index));
  if (data == nullptr) return std::span<const std::byte>();  // a zero-length blob
  return std::span(data, static_cast<std::size_t>(sqlite3_column_bytes(handle_.get(), index)));
}

Result<Blob> Statement::blob_column(int index) const {
  auto view = blob_view(index);
  if (!view) return std::unexpected(std::move(view.error()));
  return Blob(view->begin(), view->end());
}

Error Statement::out_of_range(int index, int64_t value) const {
  return Error(column_label(handle_.get(), index) + ": integer " + std::to_string(value) + " out of range");
}

Result<Connection> Connection::open(const char* filename, int flags) {
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(filename, &handle, flags, nullptr);
  // Even a failed open may hand back a connection, which carries the message and must be closed.
  Connection connection(handle);
  if (rc != SQLITE_OK) return std::unexpected(last_error(handle));
  return connection;
}

Status Connection::execute_batch(std::string_view sql) {
  const std::string terminated(sql);
  if (sqlite3_exec(handle_.get(), terminated.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return std::unexpected(last_error(handle_.get()));
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return fail("statement too long");
  sqlite3_stmt* handle = nullptr;
  if (sqlite3_prepare_v2(handle_.get(), sql.data(), static_cast<int>(sql.size()), &handle, nullptr) != SQLITE_OK) {
    return std::unexpected(last_error(handle_.get()));
  }
  if (handle == nullptr) return fail("empty statement");
  return Statement(handle);
}

Result<Transaction> Transaction::begin(Connection& connection) {
  const bool nested = sqlite3_get_autocommit(connection.get()) == 0;
  if (auto begun = connection.execute_batch(nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE"); !begun) {
    return std::unexpected(std::move(begun.error()));
  }
  return Transaction(connection, nested);
}

Transaction::~Transaction() {
  if (connection_ == nullptr) return;
  // Also undoes a transaction SQLite has already rolled back on its own (a full disk): the error of a
  // ROLLBACK without a transaction is harmless.
  (void)connection_->execute_batch(nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
}

Status Transaction::commit() {
  auto committed = connection_->execute_batch(nested_ ? "RELEASE nested" : "COMMIT");
  if (committed) connection_ = nullptr;
  return committed;
}

}  // namespace minutari::db::sqlite
