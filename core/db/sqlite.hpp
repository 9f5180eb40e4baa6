#pragma once

#include "core/error.hpp"

#include <sqlite3.h>

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Thin owners of SQLite C handles for the database queries. Every failure is an Error holding SQLite's own
// message ("UNIQUE constraint failed: meetings.id"); callers put the operation's words in front.
//
//   auto rows = connection.query("SELECT id FROM tags WHERE name = ?1", sqlite::first_column<int64_t>, name);
namespace minutari::db::sqlite {

using Blob = std::vector<std::byte>;

// SQLite's message for the last failure on the connection: read it before anything else runs on it.
Error last_error(sqlite3* connection);

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// What a column can be read into: the storage class must match (INTEGER for integers and bool, INTEGER or
// FLOAT for double, BLOB for blobs), and NULL is accepted only by std::optional. A string reads any other
// storage class as its bytes (a number as SQLite writes it): another program may have written a text as a
// BLOB, and the text is still what the user wrote.
template <class T>
concept Readable = std::integral<T> || std::same_as<T, double> || std::same_as<T, std::string> ||
                   std::same_as<T, Blob>;

// The storage classes each kind of field reads (see Readable).
inline constexpr std::array<int, 1> integer_classes{SQLITE_INTEGER};
inline constexpr std::array<int, 2> float_classes{SQLITE_FLOAT, SQLITE_INTEGER};
inline constexpr std::array<int, 4> text_classes{SQLITE_TEXT, SQLITE_BLOB, SQLITE_INTEGER, SQLITE_FLOAT};
inline constexpr std::array<int, 1> blob_classes{SQLITE_BLOB};

// An SQL condition that holds where `column` holds one of `classes`, or NULL when `or_null`; empty where it
// always holds.
std::string holds_classes(std::string_view column, std::span<const int> classes, bool or_null);

// The storage classes a field of type T reads: only for the fields whose storage class alone decides, where a
// narrower integer must also fit.
template <class T>
  requires(std::same_as<T, int64_t> || std::same_as<T, bool> || std::same_as<T, double> ||
           std::same_as<T, std::string> || std::same_as<T, Blob>)
constexpr std::span<const int> classes_read_by() {
  if constexpr (std::same_as<T, double>) {
    return float_classes;
  } else if constexpr (std::same_as<T, std::string>) {
    return text_classes;
  } else if constexpr (std::same_as<T, Blob>) {
    return blob_classes;
  } else {
    return integer_classes;
  }
}

// An SQL condition that holds where a field of type T can read `column`, so that a query can count the rows a
// reader can read without reading them; empty for a field that reads every value.
template <class T>
std::string readable_where(std::string_view column) {
  if constexpr (is_optional<T>::value) {
    return holds_classes(column, classes_read_by<typename T::value_type>(), true);
  } else {
    return holds_classes(column, classes_read_by<T>(), false);
  }
}

// Where every one of `fields` can read its column of `columns`, in order: the condition on a row that a reader
// of those fields can read. A column whose field reads every value is left out of it: a count that looks at a
// column of each row takes many times as long as one in an index alone, more with each column.
template <class... Fields>
std::string readable_where(std::span<const std::string_view, sizeof...(Fields)> columns, const Fields&...) {
  std::string condition = "TRUE";
  std::size_t index = 0;
  const auto add = [&](std::string column_condition) {
    if (!column_condition.empty()) condition.append(" AND ").append(column_condition);
  };
  (add(readable_where<Fields>(columns[index++])), ...);
  return condition;
}

// One prepared statement, finalised at scope exit.
class Statement {
 public:
  // Values bind to ?1, ?2, ... in order: integers and bool, double, text (std::string, std::string_view,
  // const char*), blobs (std::span<const std::byte>, Blob), std::nullopt, and std::optional of any of
  // those (none binds NULL).
  template <class... Values>
  Status bind(const Values&... values) {
    Status status;
    int index = 0;
    (void)((status = bind_one(++index, values), status.has_value()) && ...);
    return status;
  }

  // Moves to the next row: true when one is ready, false when the statement is done.
  Result<bool> step();
  // Steps to the end, for statements whose rows (if any) nobody reads.
  Status run();
  // Ready to run again with new binds.
  void reset();

  // One column of the current row, strictly typed but for strings (see Readable): a value of another storage
  // class is an error naming the column, never a converted value.
  template <class T>
  Result<T> column(int index) const {
    if constexpr (is_optional<T>::value) {
      if (has_column(index) && sqlite3_column_type(handle_.get(), index) == SQLITE_NULL) return T{};
      auto value = column<typename T::value_type>(index);
      if (!value) return std::unexpected(std::move(value.error()));
      return T{std::move(*value)};
    } else {
      static_assert(Readable<T>, "no SQLite column reading for this type");
      return read_column<T>(index);
    }
  }

  // Reads the columns 0, 1, ... of the current row into the given fields, in order.
  template <class... Fields>
  Status read(Fields&... fields) const {
    Status status;
    int index = 0;
    (void)((status = read_into(index++, fields), status.has_value()) && ...);
    return status;
  }

  // A text column as a view into SQLite's buffer, valid until the next step, reset or read of that column;
  // for scanning many rows without copying. Reads what a string column reads.
  Result<std::string_view> text_view(int index) const;
  // A blob column as a view into SQLite's buffer, under the same terms as text_view.
  Result<std::span<const std::byte>> blob_view(int index) const;

  sqlite3_stmt* get() const { return handle_.get(); }

 private:
  friend class Connection;
  struct Finalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}

  Status bind_one(int index, std::nullopt_t);
  Status bind_one(int index, int64_t value);
  Status bind_one(int index, double value);
  Status bind_one(int index, std::string_view value);
  Status bind_one(int index, std::span<const std::byte> value);
  Status bind_one(int index, const std::string& value) { return bind_one(index, std::string_view(value)); }
  Status bind_one(int index, const char* value) { return bind_one(index, std::string_view(value)); }
  Status bind_one(int index, const Blob& value) { return bind_one(index, std::span<const std::byte>(value)); }
  template <std::integral T>
    requires(!std::same_as<T, int64_t>)
  Status bind_one(int index, T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
      if (value > static_cast<T>(std::numeric_limits<int64_t>::max())) {
        return fail("bind parameter " + std::to_string(index) + ": integer too large");
      }
    }
    return bind_one(index, static_cast<int64_t>(value));
  }
  template <class T>
  Status bind_one(int index, const std::optional<T>& value) {
    return value ? bind_one(index, *value) : bind_one(index, std::nullopt);
  }

  template <class T>
  Result<T> read_column(int index) const {
    if constexpr (std::same_as<T, bool>) {
      auto value = integer_column(index);
      if (!value) return std::unexpected(std::move(value.error()));
      return *value != 0;
    } else if constexpr (std::integral<T>) {
      auto value = integer_column(index);
      if (!value) return std::unexpected(std::move(value.error()));
      if (!std::in_range<T>(*value)) return std::unexpected(out_of_range(index, *value));
      return static_cast<T>(*value);
    } else if constexpr (std::same_as<T, double>) {
      return double_column(index);
    } else if constexpr (std::same_as<T, std::string>) {
      auto view = text_view(index);
      if (!view) return std::unexpected(std::move(view.error()));
      return std::string(*view);
    } else {
      return blob_column(index);
    }
  }

  template <class T>
  Status read_into(int index, T& field) const {
    auto value = column<T>(index);
    if (!value) return std::unexpected(std::move(value.error()));
    field = std::move(*value);
    return {};
  }

  bool has_column(int index) const { return index >= 0 && index < sqlite3_column_count(handle_.get()); }
  Result<int64_t> integer_column(int index) const;
  Result<double> double_column(int index) const;
  Result<Blob> blob_column(int index) const;
  Error out_of_range(int index, int64_t value) const;
  Error bind_error(int index) const;

  std::unique_ptr<sqlite3_stmt, Finalizer> handle_;
};

// Reader for queries of one column: `connection.query(sql, sqlite::first_column<std::string>)`.
template <class T>
Result<T> first_column(const Statement& row) {
  return row.column<T>(0);
}

// What a row reader (a callable taking the Statement positioned on a row, returning a Result) makes.
template <class Reader>
using RowOf = typename std::invoke_result_t<Reader&, const Statement&>::value_type;

// One connection, closed at scope exit.
class Connection {
 public:
  // Opens with the given sqlite3_open_v2 flags; the error is SQLite's message for the failed open.
  static Result<Connection> open(const char* filename, int flags);

  // Runs a batch of statements separated by semicolons, binding nothing.
  Status execute_batch(std::string_view sql);

  Result<Statement> prepare(std::string_view sql);

  // Runs one statement whose rows (if any) nobody reads.
  template <class... Values>
  Status execute(std::string_view sql, const Values&... values) {
    auto statement = prepared(sql, values...);
    if (!statement) return std::unexpected(std::move(statement.error()));
    return statement->run();
  }

  // Runs one INSERT, UPDATE or DELETE and gives the number of rows it changed.
  template <class... Values>
  Result<int64_t> execute_changes(std::string_view sql, const Values&... values) {
    if (auto done = execute(sql, values...); !done) return std::unexpected(std::move(done.error()));
    return sqlite3_changes64(handle_.get());
  }

  // Hands each row of a query to `visit` (a callable taking the Statement positioned on the row and returning
  // Result<bool>: true for the next row, false to stop early); its error ends the query.
  template <class Visit, class... Values>
  Status each_row(std::string_view sql, Visit&& visit, const Values&... values) {
    auto statement = prepared(sql, values...);
    if (!statement) return std::unexpected(std::move(statement.error()));
    for (;;) {
      auto has_row = statement->step();
      if (!has_row) return std::unexpected(std::move(has_row.error()));
      if (!*has_row) return {};
      Result<bool> more = visit(std::as_const(*statement));
      if (!more) return std::unexpected(std::move(more.error()));
      if (!*more) return {};
    }
  }

  // Every row of a query, each made by the reader `read_row`.
  template <class Reader, class... Values>
  auto query(std::string_view sql, Reader&& read_row, const Values&... values)
      -> Result<std::vector<RowOf<Reader>>> {
    std::vector<RowOf<Reader>> rows;
    auto done = each_row(sql, [&](const Statement& statement) { return collect(rows, read_row(statement), true); },
                         values...);
    if (!done) return std::unexpected(std::move(done.error()));
    return rows;
  }

  // Hands each row of a query that `read_row` can read to `keep` (taking the row, returning true for the next
  // one, false to stop early). A row it cannot read (a value of a storage class its field cannot hold, a NULL
  // where one is required) is logged and left out, so that one row another program wrote never hides the
  // others; a failure of the query itself still fails it.
  template <class Reader, class Keep, class... Values>
  Status each_readable_row(std::string_view sql, Reader&& read_row, Keep&& keep, const Values&... values) {
    return each_row(
        sql,
        [&](const Statement& statement) -> Result<bool> {
          auto row = read_row(statement);
          if (row) return keep(std::move(*row));
          log_left_out(statement, row.error());
          return true;
        },
        values...);
  }

  // Every row of a query that `read_row` can read, the others left out as each_readable_row leaves them out.
  template <class Reader, class... Values>
  auto query_readable(std::string_view sql, Reader&& read_row, const Values&... values)
      -> Result<std::vector<RowOf<Reader>>> {
    std::vector<RowOf<Reader>> rows;
    auto done = each_readable_row(
        sql, read_row,
        [&](RowOf<Reader>&& row) {
          rows.push_back(std::move(row));
          return true;
        },
        values...);
    if (!done) return std::unexpected(std::move(done.error()));
    return rows;
  }

  // Between these two calls the reads make one answer together, from one state of the database: a row they
  // leave out is logged the first time only, where each read that meets it again would log it again.
  void begin_one_answer() { logged_left_out_.emplace(); }
  void end_one_answer() { logged_left_out_.reset(); }

  // The first row of a query, or none when it gives no row.
  template <class Reader, class... Values>
  auto query_optional(std::string_view sql, Reader&& read_row, const Values&... values)
      -> Result<std::optional<RowOf<Reader>>> {
    std::optional<RowOf<Reader>> first;
    auto done = each_row(sql, [&](const Statement& statement) { return collect(first, read_row(statement), false); },
                         values...);
    if (!done) return std::unexpected(std::move(done.error()));
    return first;
  }

  // The first column of the first row, for queries that always give one (COUNT, EXISTS).
  template <class T, class... Values>
  Result<T> query_value(std::string_view sql, const Values&... values) {
    auto row = query_optional(sql, first_column<T>, values...);
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return fail("query returned no row");
    return std::move(**row);
  }

  sqlite3* get() const { return handle_.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
  };
  explicit Connection(sqlite3* handle) : handle_(handle) {}

  // Stores a row read by a reader; `more` says whether the query goes on.
  template <class Rows, class Row>
  static Result<bool> collect(Rows& rows, Result<Row> row, bool more) {
    if (!row) return std::unexpected(std::move(row.error()));
    if constexpr (is_optional<Rows>::value) {
      rows = std::move(*row);
    } else {
      rows.push_back(std::move(*row));
    }
    return more;
  }

  // Logs the row `statement` is on as left out, since it cannot be read for `why`.
  void log_left_out(const Statement& statement, const Error& why);

  template <class... Values>
  Result<Statement> prepared(std::string_view sql, const Values&... values) {
    auto statement = prepare(sql);
    if (!statement) return statement;
    if (auto bound = statement->bind(values...); !bound) return std::unexpected(std::move(bound.error()));
    return statement;
  }

  std::unique_ptr<sqlite3, Closer> handle_;
  // Within one answer, the rows logged as left out so far, each as its values and why it cannot be read.
  std::optional<std::set<std::string>> logged_left_out_;
};

// A write transaction (BEGIN IMMEDIATE) that rolls back at scope exit unless committed. Begun inside
// another one it is a savepoint of it: its commit keeps its changes for the outer transaction to decide on,
// its rollback undoes only its own.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& connection);
  Transaction(Transaction&& other) noexcept
      : connection_(std::exchange(other.connection_, nullptr)), nested_(other.nested_) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  Status commit();

 private:
  Transaction(Connection& connection, bool nested) : connection_(&connection), nested_(nested) {}
  Connection* connection_;
  bool nested_;
};

}  // namespace minutari::db::sqlite
