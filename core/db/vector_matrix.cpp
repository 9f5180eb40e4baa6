#include "core/db/vector_matrix.hpp"

#include "core/db/embedding.hpp"

#include <algorithm>
#include <utility>

namespace minutari::db {
namespace {

// Every change to the table through this connection leaves the segment's id behind; the matrix takes them
// before each search. Temporary, so other connections and the file never see them.
constexpr std::string_view watch_changes_sql = R"sql(
CREATE TEMP TABLE IF NOT EXISTS changed_embeddings (segment_id INTEGER PRIMARY KEY);
CREATE TEMP TRIGGER IF NOT EXISTS embedding_inserted AFTER INSERT ON main.segment_embeddings BEGIN
  INSERT OR IGNORE INTO changed_embeddings VALUES (new.segment_id);
END;
CREATE TEMP TRIGGER IF NOT EXISTS embedding_updated AFTER UPDATE ON main.segment_embeddings BEGIN
  INSERT OR IGNORE INTO changed_embeddings VALUES (old.segment_id);
  INSERT OR IGNORE INTO changed_embeddings VALUES (new.segment_id);
END;
CREATE TEMP TRIGGER IF NOT EXISTS embedding_deleted AFTER DELETE ON main.segment_embeddings BEGIN
  INSERT OR IGNORE INTO changed_embeddings VALUES (old.segment_id);
END;
)sql";

// The stored components of the current row (segment_id, dim, vec), or none when a scan would skip it.
// The blob is read in place and never past its end.
std::optional<std::span<const std::byte>> usable_vector(const sqlite::Statement& row) {
  auto dim = row.column<int64_t>(1);
  auto vec = row.blob_view(2);
  if (!dim || !vec || *dim <= 0) return std::nullopt;
  const std::size_t bytes = vec->size();
  if (bytes % sizeof(float) != 0 || std::cmp_not_equal(bytes / sizeof(float), *dim)) return std::nullopt;
  return *vec;
}

}  // namespace

Result<std::vector<ScoredSegment>> EmbeddingMatrix::score(sqlite::Connection& connection,
                                                          std::span<const float> query, std::string_view model,
                                                          float min_score) {
  if (auto current = bring_up_to_date(connection, model); !current) return std::unexpected(std::move(current.error()));
  std::vector<ScoredSegment> kept;
  const auto rows = by_length_.find(query.size());
  if (rows == by_length_.end()) return kept;
  const float* stored = rows->second.values.data();
  for (int64_t id : rows->second.ids) {
    const float score = embedding_score(query, stored);
    if (score >= min_score) kept.push_back({id, score});
    stored += query.size();
  }
  return kept;
}

Status EmbeddingMatrix::bring_up_to_date(sqlite::Connection& connection, std::string_view model) {
  auto version = connection.query_value<int64_t>("PRAGMA data_version");
  if (!version) return std::unexpected(std::move(version.error()));
  if (data_version_ != *version || model_ != model) {
    data_version_.reset();
    if (auto loaded = reload(connection, model); !loaded) return loaded;
    data_version_ = *version;
    return {};
  }
  return apply_changes(connection, *version);
}

Status EmbeddingMatrix::reload(sqlite::Connection& connection, std::string_view model) {
  by_length_.clear();
  model_ = model;
  if (auto watched = connection.execute_batch(watch_changes_sql); !watched) return watched;
  // Everything up to now is in what is read below.
  if (auto cleared = connection.execute("DELETE FROM temp.changed_embeddings"); !cleared) return cleared;
  // "+model": walking the table in order is cheaper than the model index with a lookup per row, and gives the
  // rows in ascending segment id.
  return add_rows(connection, "SELECT segment_id, dim, vec FROM segment_embeddings WHERE +model = ?1");
}

Status EmbeddingMatrix::apply_changes(sqlite::Connection& connection, int64_t version) {
  auto changed = connection.query("SELECT segment_id FROM temp.changed_embeddings ORDER BY segment_id",
                                  sqlite::first_column<int64_t>);
  if (!changed) return std::unexpected(std::move(changed.error()));
  if (changed->empty()) return {};
  remove(*changed);
  // Until the changed rows are all back, a failure must make the next search load everything again.
  data_version_.reset();
  auto read = add_rows(connection,
                       "SELECT e.segment_id, e.dim, e.vec FROM temp.changed_embeddings c "
                       "JOIN segment_embeddings e ON e.segment_id = c.segment_id WHERE e.model = ?1 "
                       "ORDER BY e.segment_id");
  if (!read) return read;
  if (auto cleared = connection.execute("DELETE FROM temp.changed_embeddings"); !cleared) return cleared;
  // The version from before the rows were read: a commit by another connection since then may not be in
  // them, and makes the next search load everything.
  data_version_ = version;
  return {};
}

Status EmbeddingMatrix::add_rows(sqlite::Connection& connection, std::string_view sql) {
  return connection.each_row(
      sql,
      [&](const sqlite::Statement& row) -> Result<bool> {
        const auto vector = usable_vector(row);
        if (!vector) return true;
        auto id = row.column<int64_t>(0);
        if (!id) return std::unexpected(std::move(id.error()));
        add(*id, *vector);
        return true;
      },
      model_);
}

void EmbeddingMatrix::add(int64_t segment_id, std::span<const std::byte> stored) {
  const std::size_t length = stored.size() / sizeof(float);
  Rows& rows = by_length_[length];
  const auto at = std::ranges::lower_bound(rows.ids, segment_id);
  const auto index = static_cast<std::size_t>(at - rows.ids.begin());
  rows.ids.insert(at, segment_id);
  if (index == rows.ids.size() - 1) {
    append_embedding(stored, rows.values);
    return;
  }
  std::vector<float> values;
  values.reserve(length);
  append_embedding(stored, values);
  rows.values.insert(rows.values.begin() + static_cast<std::ptrdiff_t>(index * length), values.begin(), values.end());
}

void EmbeddingMatrix::remove(std::span<const int64_t> sorted_ids) {
  for (auto& [length, rows] : by_length_) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.ids.size(); ++i) {
      if (std::ranges::binary_search(sorted_ids, rows.ids[i])) continue;
      if (kept != i) {
        rows.ids[kept] = rows.ids[i];
        std::copy_n(rows.values.begin() + static_cast<std::ptrdiff_t>(i * length), length,
                    rows.values.begin() + static_cast<std::ptrdiff_t>(kept * length));
      }
      ++kept;
    }
    rows.ids.resize(kept);
    rows.values.resize(kept * length);
  }
}

}  // namespace minutari::db
