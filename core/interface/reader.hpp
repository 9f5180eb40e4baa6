#pragma once

#include "core/error.hpp"
#include "core/interface/core_result.hpp"

#include <cstdint>
#include <optional>
#include <string>

// A second process that only reads the library (the assistants' server) while the application keeps it.
namespace minutari::interface {

// Opens this process's database for reading only, the demo library's when `demo`: nothing is created,
// migrated, repaired or swept; the core's log is started, filtered by MINUTARI_LOG as the application's is.
// Before any other call that uses the database; the failure's text when it
// cannot be opened: "there is no Minutari library at <folder>" while the database file does not exist,
// after which the call can be made again once it does. Before each later read, a file removed or replaced since
// is let go of, rather than answer from a file nobody sees: the one at its path now is read, and while none is
// there the call fails.
CoreResult library_open_read_only(bool demo);

// This process's reads stop with "interrupted" once `budget_ms` milliseconds have passed from now; a
// negative budget lifts the limit.
void library_limit_reads(int64_t budget_ms);

// Until library_end_snapshot, every read of the calling thread sees the library in one state, whatever the
// application commits meanwhile; other threads' reads wait until it ends. Both calls on one thread.
CoreResult library_begin_snapshot();
void library_end_snapshot();

// Why the calling thread's first read since the last take failed, in the innermost words of the failure
// ("database is locked"; a search text the full-text index cannot parse: "unreadable search text: " and the
// index's words), and forgets it; none when every read since then succeeded. The reading calls themselves answer a failure as empty.
std::optional<std::string> library_take_read_error();

// Keeps the calling thread's first read failure for library_take_read_error.
void note_read_failure(const Error& failure);

}  // namespace minutari::interface
