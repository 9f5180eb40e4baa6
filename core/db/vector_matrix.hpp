#pragma once

#include "core/db/sqlite.hpp"
#include "core/error.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace minutari::db {

// A stored vector that scored at least the minimum.
struct ScoredSegment {
  int64_t segment_id = 0;
  float score = 0;
};

// The stored vectors of one model held in memory, so that a semantic search is one pass over contiguous
// floats instead of reading every blob from SQLite. Loaded on first use; changes made through this
// connection are recorded by temporary triggers and applied before the next search, and a change by another
// connection (SQLite's data version) makes it load again. Rows the scan would skip (a `dim` or `vec` of
// another type, a blob that does not hold exactly `dim` components) are never held.
class EmbeddingMatrix {
 public:
  // The vectors of `model` as long as the query scoring at least `min_score` (a NaN never does), in the order
  // a scan of the table gives: ascending segment id.
  Result<std::vector<ScoredSegment>> score(sqlite::Connection& connection, std::span<const float> query,
                                           std::string_view model, float min_score);

 private:
  // Vectors of one length, rows in ascending segment id.
  struct Rows {
    std::vector<int64_t> ids;
    std::vector<float> values;
  };

  Status bring_up_to_date(sqlite::Connection& connection, std::string_view model);
  Status reload(sqlite::Connection& connection, std::string_view model);
  // `version` is the data version read before the changes.
  Status apply_changes(sqlite::Connection& connection, int64_t version);
  // Adds the usable rows (segment_id, dim, vec) of a query of this model's rows.
  Status add_rows(sqlite::Connection& connection, std::string_view sql);
  void add(int64_t segment_id, std::span<const std::byte> stored);
  void remove(std::span<const int64_t> sorted_ids);

  std::optional<int64_t> data_version_;
  std::string model_;
  std::map<std::size_t, Rows> by_length_;
};

}  // namespace minutari::db
