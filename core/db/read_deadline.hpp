#pragma once

#include <sqlite3.h>

#include <chrono>
#include <optional>

// A time by which the reader's queries give up: a second process that only reads (the assistants' server)
// answers each call within a budget, however much of the library a query would walk.
namespace minutari::db {

using ReadClock = std::chrono::steady_clock;

// From now on a query of a watched connection stops with "interrupted" once `deadline` has passed, and a
// wait for another connection's lock stops then too; none lifts the limit. Any thread may call it.
void stop_reads_at(std::optional<ReadClock::time_point> deadline);

// What a connection's deadline does to the queries of its write transactions.
enum class Writes { none, run_to_their_end };

// Makes `connection`'s queries keep to the deadline; on a connection that writes, those inside a write
// transaction run to their end.
void watch_read_deadline(sqlite3* connection, Writes writes);

// Makes `connection`'s waits for locks stop at the deadline too, each lasting at most `longest_wait_ms`, as
// sqlite3_busy_timeout's would. For a connection that only reads.
void watch_lock_deadline(sqlite3* connection, int longest_wait_ms);

}  // namespace minutari::db
