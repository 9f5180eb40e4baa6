#include "core/db/read_deadline.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace minutari::db {
namespace {

// Nanoseconds of ReadClock; zero while there is no deadline.
std::atomic<int64_t> deadline_ns{0};

// Often enough to stop within a few milliseconds, rare enough to cost nothing measurable.
constexpr int instructions_between_checks = 1000;
constexpr int wait_step_ms = 5;

bool deadline_passed() {
  const int64_t deadline = deadline_ns.load(std::memory_order_relaxed);
  return deadline != 0 && ReadClock::now().time_since_epoch().count() >= deadline;
}

// `writer`: the connection whose write transactions run to their end; null on a connection that only reads,
// every query of which stops.
int stop_when_late(void* writer) {
  if (!deadline_passed()) return 0;
  return writer == nullptr || sqlite3_txn_state(static_cast<sqlite3*>(writer), nullptr) != SQLITE_TXN_WRITE ? 1 : 0;
}

// SQLite calls this while another connection holds a lock; zero gives up with SQLITE_BUSY.
int wait_for_lock(void* longest_wait_ms, int attempts) {
  if (deadline_passed()) return 0;
  if (int64_t{attempts} * wait_step_ms >= reinterpret_cast<intptr_t>(longest_wait_ms)) return 0;
  sqlite3_sleep(wait_step_ms);
  return 1;
}

}  // namespace

void stop_reads_at(std::optional<ReadClock::time_point> deadline) {
  // A deadline of the clock's own zero would read as none: the earliest real one is a tick later.
  const int64_t ns = deadline ? std::max<int64_t>(deadline->time_since_epoch().count(), 1) : 0;
  deadline_ns.store(ns, std::memory_order_relaxed);
}

void watch_read_deadline(sqlite3* connection, Writes writes) {
  sqlite3_progress_handler(connection, instructions_between_checks, stop_when_late,
                           writes == Writes::run_to_their_end ? connection : nullptr);
}

void watch_lock_deadline(sqlite3* connection, int longest_wait_ms) {
  sqlite3_busy_handler(connection, wait_for_lock, reinterpret_cast<void*>(intptr_t{longest_wait_ms}));
}

}  // namespace minutari::db
