#include "core/db/db.hpp"

namespace minutari::db {

// The hold on the mutex outlasts this call: it is what keeps other threads' calls out of the transaction.
Status Db::begin_snapshot() {
  mutex_.lock();
  // A deferred transaction takes its snapshot at its first read, and a reader beside the writer's
  // write-ahead log keeps that one until it ends.
  auto begun = connection_.execute_batch("BEGIN DEFERRED");
  if (!begun) {
    mutex_.unlock();
    return in_context(std::move(begun), "begin snapshot");
  }
  snapshot_thread_ = std::this_thread::get_id();
  // A reader's call reads its answer in one snapshot, and may meet a row it cannot read in several reads.
  connection_.begin_one_answer();
  return {};
}

Status Db::end_snapshot() {
  if (snapshot_thread_ != std::this_thread::get_id()) return fail("end snapshot: this thread began no snapshot");
  snapshot_thread_ = std::thread::id();
  connection_.end_one_answer();
  // Committed, not rolled back: the connection's own temporary tables, which its caches set up on first
  // use, are made inside it and must outlast it. A commit that fails leaves no transaction behind either.
  if (!connection_.execute_batch("COMMIT") && sqlite3_get_autocommit(connection_.get()) == 0) {
    (void)connection_.execute_batch("ROLLBACK");
  }
  mutex_.unlock();
  return {};
}

}  // namespace minutari::db
