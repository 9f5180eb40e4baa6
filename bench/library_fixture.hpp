#pragma once

// Helpers shared by the database benchmarks: a bulk-loading connection and percentiles over the repetitions
// of a benchmark.
#include "bench/scratch.hpp"
#include "core/db/db.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace minutari::bench {

// A raw connection for filling a new database fast: no syncing, one transaction for everything.
inline db::sqlite::Connection bulk_connection(const std::filesystem::path& file) {
  { auto created = ok(db::Db::open(file)); }  // the schema
  auto connection = ok(db::sqlite::Connection::open(file.c_str(), SQLITE_OPEN_READWRITE));
  ok(connection.execute_batch("PRAGMA synchronous = OFF; PRAGMA foreign_keys = ON;"));
  return connection;
}

// Done meetings and their segments written on a bulk connection (through the full-text triggers, as the
// pipeline writes them), all in one transaction that `commit` ends.
class BulkTranscripts {
 public:
  explicit BulkTranscripts(db::sqlite::Connection& connection)
      : connection_(connection),
        transaction_(ok(db::sqlite::Transaction::begin(connection))),
        meeting_(ok(connection.prepare("INSERT INTO meetings (id, started_at, mic_path, sys_path, status) "
                                       "VALUES (?1, ?2, '/m.mic', '/m.sys', 'done')"))),
        segment_(ok(connection.prepare(
            "INSERT INTO segments (meeting_id, start_ms, end_ms, speaker, text) VALUES (?1, ?2, ?3, ?4, ?5)"))) {}

  void meeting(std::string_view id, int64_t started_at) { run(meeting_, id, started_at); }
  // The new segment's id.
  int64_t segment(std::string_view meeting_id, int64_t start_ms, int64_t end_ms, std::string_view speaker,
                  std::string_view text) {
    run(segment_, meeting_id, start_ms, end_ms, speaker, text);
    return sqlite3_last_insert_rowid(connection_.get());
  }
  void commit() { ok(transaction_.commit()); }

 private:
  template <class... Values>
  static void run(db::sqlite::Statement& statement, const Values&... values) {
    ok(statement.bind(values...));
    ok(statement.run());
    statement.reset();
  }

  db::sqlite::Connection& connection_;
  db::sqlite::Transaction transaction_;
  db::sqlite::Statement meeting_;
  db::sqlite::Statement segment_;
};

// The nearest-rank percentile of the repetitions' times.
template <int P>
double percentile(const std::vector<double>& values) {
  if (values.empty()) return 0;
  std::vector<double> sorted = values;
  std::ranges::sort(sorted);
  const auto rank = static_cast<std::size_t>(std::ceil(P / 100.0 * static_cast<double>(sorted.size())));
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

// One call per repetition, reported as its 50th and 95th percentiles.
inline void per_call_percentiles(::benchmark::internal::Benchmark* b, int repetitions) {
  b->Iterations(1)
      ->Repetitions(repetitions)
      ->ComputeStatistics("p50", percentile<50>)
      ->ComputeStatistics("p95", percentile<95>)
      ->ReportAggregatesOnly(true)
      ->Unit(::benchmark::kMillisecond);
}

}  // namespace minutari::bench
