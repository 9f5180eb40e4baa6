#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace minutari::db {
class Db;
}

// The one background job that gives every segment of the library without a vector one: it downloads the
// text-embedding model when it is missing, then walks the segments in batches, reporting the share of all
// segments that have a vector. At most one job runs at a time; a running job cannot be stopped.
namespace minutari::search::backfill {

enum StatusCode : uint8_t {
  // No job has run since the process started.
  idle = 0,
  running = 1,
  done = 2,
  failed = 3,
};

// Starts the job on a detached thread unless one runs; a start while it runs changes nothing. Fails only
// when the thread cannot be started.
Status start_indexing();

// A stored text's vector.
using Embedder = std::function<Result<std::vector<float>>(std::string_view text)>;

// The job's walk once the model is on disk: every segment of `db` without a vector gets one from `embed`, in
// batches, with the progress refreshed after each. Segments whose text cannot be embedded are passed over;
// the walk then fails with their number and the first error.
Status index_unembedded(db::Db& db, const Embedder& embed);

uint8_t status();
float progress();
// "" when there is none.
std::string last_error();

}  // namespace minutari::search::backfill

namespace minutari::search {

// At start-up: starts the job when semantic search is on, the model is already on disk (it is never
// downloaded from here) and some segment lacks a vector. Reports nothing back.
void maybe_resume_backfill();

}  // namespace minutari::search
