#include "core/db/sqlite.hpp"

#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace minutari::test {
namespace {

namespace sqlite = db::sqlite;
using ::testing::ElementsAre;

sqlite::Connection memory() {
  auto connection = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!connection) throw std::runtime_error(connection.error().text());
  return std::move(*connection);
}

// Reads every column of `SELECT 5 AS i, 1.5 AS f, 'x' AS t, x'01' AS b, NULL AS n` as T: which succeed. The SQL
// condition a count uses for a field of type T must hold on the same columns.
template <class T>
std::vector<bool> readable_columns(sqlite::Connection& c) {
  const std::string values = "SELECT 5 AS i, 1.5 AS f, 'x' AS t, x'01' AS b, NULL AS n";
  auto statement = c.prepare(values);
  EXPECT_TRUE(statement && statement->step().value_or(false));
  std::vector<bool> ok;
  for (int column = 0; column < 5; ++column) ok.push_back(statement->column<T>(column).has_value());

  std::string conditions;
  for (const std::string_view name : {"i", "f", "t", "b", "n"}) {
    const std::array column{name};
    conditions += (conditions.empty() ? "" : ", ") + sqlite::readable_where(column, T{});
  }
  auto held = c.prepare("SELECT " + conditions + " FROM (" + values + ")");
  EXPECT_TRUE(held && held->step().value_or(false));
  std::vector<bool> in_sql;
  for (int column = 0; column < 5; ++column) in_sql.push_back(held->column<bool>(column).value_or(false));
  EXPECT_EQ(in_sql, ok) << "the SQL condition for the same field";
  return ok;
}

TEST(Sqlite, ColumnReadsAreStrictAboutStorageClass) {
  auto c = memory();
  //                                                        INTEGER FLOAT  TEXT   BLOB   NULL
  EXPECT_THAT(readable_columns<int64_t>(c), ElementsAre(true, false, false, false, false));
  EXPECT_THAT(readable_columns<bool>(c), ElementsAre(true, false, false, false, false));
  EXPECT_THAT(readable_columns<double>(c), ElementsAre(true, true, false, false, false));
  EXPECT_THAT(readable_columns<std::string>(c), ElementsAre(true, true, true, true, false));
  EXPECT_THAT(readable_columns<sqlite::Blob>(c), ElementsAre(false, false, false, true, false));
  EXPECT_THAT(readable_columns<std::optional<int64_t>>(c), ElementsAre(true, false, false, false, true));
  EXPECT_THAT(readable_columns<std::optional<std::string>>(c), ElementsAre(true, true, true, true, true));

  auto statement = c.prepare("SELECT 'x' AS t, 1099511627776 AS big");
  ASSERT_TRUE(statement && statement->step().value_or(false));
  EXPECT_EQ(statement->column<int64_t>(0).error().text(), "column 0 (t): expected INTEGER, found TEXT");
  EXPECT_EQ(statement->column<int32_t>(1).error().text(), "column 1 (big): integer 1099511627776 out of range");
  EXPECT_EQ(statement->column<int64_t>(2).error().text(), "column 2 does not exist");
  EXPECT_EQ(statement->column<std::optional<int64_t>>(2).error().text(), "column 2 does not exist");
}

TEST(Sqlite, StringsReadOtherStorageClassesAsTheirBytes) {
  auto c = memory();
  auto statement = c.prepare("SELECT x'41ff00', x'', 42, 1.5, 'plain'");
  ASSERT_TRUE(statement && statement->step().value_or(false));
  const std::string expected[] = {std::string("A\xff\0", 3), "", "42", "1.5", "plain"};
  for (int column = 0; column < 5; ++column) {
    EXPECT_EQ(statement->column<std::string>(column).value(), expected[column]) << column;
  }
}

TEST(Sqlite, QueryReadableLeavesOutOnlyTheRowsItCannotRead) {
  auto c = memory();
  ASSERT_TRUE(c.execute_batch("CREATE TABLE t (n); INSERT INTO t VALUES (1), ('two'), (3), (NULL), (5);"));
  auto rows = c.query_readable("SELECT n FROM t ORDER BY rowid", sqlite::first_column<int64_t>);
  ASSERT_TRUE(rows) << rows.error().text();
  EXPECT_THAT(*rows, ElementsAre(1, 3, 5));
  EXPECT_FALSE(c.query_readable("SELECT n FROM missing", sqlite::first_column<int64_t>)) << "the query's own failure";
}

TEST(Sqlite, BoundValuesKeepTheirStorageClass) {
  auto c = memory();
  const std::string text = "abcdef";
  const std::vector<std::byte> blob{std::byte{1}, std::byte{0}, std::byte{2}};
  auto types = c.query_value<std::string>(
      "SELECT typeof(?1) || typeof(?2) || typeof(?3) || typeof(?4) || typeof(?5) || typeof(?6) || typeof(?7) "
      "|| '|' || ?2 || '|' || hex(?4) || '|' || ?8",
      int64_t{7}, std::string_view(text).substr(1, 3), std::string_view(), std::span<const std::byte>(blob),
      sqlite::Blob{}, std::optional<std::string>(), std::nullopt, true);
  ASSERT_TRUE(types) << types.error().text();
  EXPECT_EQ(*types, "integertexttextblobblobnullnull|bcd|010002|1");

  auto too_large = c.query_value<int64_t>("SELECT ?1", uint64_t{1} << 63);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().text(), "bind parameter 1: integer too large");

  auto blob_back = c.query_value<sqlite::Blob>("SELECT ?1", blob);
  EXPECT_EQ(blob_back, blob);
}

TEST(Sqlite, ErrorsCarrySqlitesMessage) {
  auto c = memory();
  auto bad = c.execute("SELEC 1");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().text(), "near \"SELEC\": syntax error");

  ASSERT_TRUE(c.execute_batch("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL)"));
  ASSERT_TRUE(c.execute("INSERT INTO t (name) VALUES (?1)", "a"));
  auto duplicate = c.execute("INSERT INTO t (name) VALUES (?1)", "a");
  ASSERT_FALSE(duplicate);
  EXPECT_EQ(duplicate.error().text(), "UNIQUE constraint failed: t.name");

  auto none = c.query_value<int64_t>("SELECT id FROM t WHERE name = 'zzz'");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "query returned no row");
  auto optional = c.query_optional("SELECT id FROM t WHERE name = ?1", sqlite::first_column<int64_t>, "zzz");
  ASSERT_TRUE(optional);
  EXPECT_EQ(*optional, std::nullopt);
  EXPECT_EQ(c.execute_changes("UPDATE t SET name = name || '!'"), 1);
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted) {
  TempDir dir;
  auto opened = sqlite::Connection::open((dir / "t.sqlite").c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(opened);
  auto& c = *opened;
  ASSERT_TRUE(c.execute_batch("CREATE TABLE t (v INTEGER)"));
  {
    auto transaction = sqlite::Transaction::begin(c);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (1)"));
  }
  EXPECT_EQ(c.query_value<int64_t>("SELECT COUNT(*) FROM t"), 0);
  {
    auto transaction = sqlite::Transaction::begin(c);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(transaction->commit());
  }
  EXPECT_EQ(c.query_value<int64_t>("SELECT COUNT(*) FROM t"), 1);
  // Nested, a transaction is a savepoint: its rollback undoes only its own writes, its commit leaves them to
  // the outer transaction, whose rollback undoes everything.
  {
    auto outer = sqlite::Transaction::begin(c);
    ASSERT_TRUE(outer);
    ASSERT_TRUE(c.execute("INSERT INTO t VALUES (3)"));
    {
      auto undone = sqlite::Transaction::begin(c);
      ASSERT_TRUE(undone);
      ASSERT_TRUE(c.execute("INSERT INTO t VALUES (4)"));
    }
    EXPECT_EQ(c.query_value<int64_t>("SELECT COUNT(*) FROM t"), 2);
    {
      auto kept = sqlite::Transaction::begin(c);
      ASSERT_TRUE(kept);
      ASSERT_TRUE(c.execute("INSERT INTO t VALUES (5)"));
      ASSERT_TRUE(kept->commit());
    }
    EXPECT_EQ(c.query_value<int64_t>("SELECT COUNT(*) FROM t"), 3);
  }
  EXPECT_EQ(c.query_value<int64_t>("SELECT COUNT(*) FROM t"), 1);
}

}  // namespace
}  // namespace minutari::test
