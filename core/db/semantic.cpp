#include "core/db/db.hpp"
#include "core/db/embedding.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace minutari::db {
namespace {

// The score of the current row of the scan, or none when the row is to be skipped: a `dim` or `vec` of
// another type, a blob that does not hold exactly `dim` components, or a vector of another length than the
// query's. The blob is read in place and never past its end.
std::optional<float> score_row(const sqlite::Statement& row, std::span<const float> query) {
  auto dim = row.column<int64_t>(6);
  auto vec = row.blob_view(7);
  if (!dim || !vec || *dim <= 0) return std::nullopt;
  const std::size_t bytes = vec->size();
  if (bytes % sizeof(float) != 0 || std::cmp_not_equal(bytes / sizeof(float), *dim)) return std::nullopt;
  if (bytes / sizeof(float) != query.size()) return std::nullopt;
  return embedding_score(query, *vec);
}

std::optional<SemanticSearchHit> read_hit(const sqlite::Statement& row, float score) {
  SemanticSearchHit hit;
  if (!row.read(hit.meeting_id, hit.segment_id, hit.start_ms, hit.end_ms, hit.speaker, hit.text)) return std::nullopt;
  hit.score = score;
  return hit;
}

Result<std::vector<SemanticSearchHit>> scan(sqlite::Connection& c, std::span<const float> query,
                                            std::string_view model, float min_score) {
  std::vector<SemanticSearchHit> hits;
  auto scanned = c.each_row(
      "SELECT s.meeting_id, s.id, s.start_ms, s.end_ms, s.speaker, s.text, e.dim, e.vec "
      "FROM segment_embeddings e JOIN segments s ON s.id = e.segment_id WHERE e.model = ?1",
      [&](const sqlite::Statement& row) -> Result<bool> {
        // The text columns are read only for the few rows that score high enough.
        const auto score = score_row(row, query);
        if (!score || !(*score >= min_score)) return true;
        if (auto hit = read_hit(row, *score)) hits.push_back(std::move(*hit));
        return true;
      },
      model);
  if (!scanned) return std::unexpected(std::move(scanned.error()));
  return hits;
}

}  // namespace

Result<std::vector<SemanticSearchHit>> Db::semantic_search(std::span<const float> query, std::string_view model,
                                                           int64_t limit, float min_score) {
  if (limit <= 0) return {};
  auto hits = locked("semantic search", [&](sqlite::Connection& c) { return scan(c, query, model, min_score); });
  if (!hits) return hits;
  // Stable: equal scores keep the order of the scan.
  std::ranges::stable_sort(*hits, std::ranges::greater{}, &SemanticSearchHit::score);
  if (std::cmp_greater(hits->size(), limit)) hits->resize(static_cast<std::size_t>(limit));
  return hits;
}

Result<int64_t> Db::count_embedded_segments(std::string_view model) {
  return locked("count embedded segments", [&](sqlite::Connection& c) {
    return c.query_value<int64_t>("SELECT COUNT(*) FROM segment_embeddings WHERE model = ?1", model);
  });
}

Status Db::insert_segment_embedding(int64_t segment_id, std::string_view model, std::span<const float> vector) {
  const sqlite::Blob blob = embedding_blob(vector);
  return locked("insert segment embedding", [&](sqlite::Connection& c) {
    return c.execute("INSERT OR REPLACE INTO segment_embeddings (segment_id, dim, model, vec) VALUES (?1, ?2, ?3, ?4)",
                     segment_id, static_cast<int64_t>(vector.size()), model, blob);
  });
}

Result<std::vector<UnembeddedSegment>> Db::segment_ids_without_embedding(std::string_view model, int64_t limit) {
  return locked("segments without embedding", [&](sqlite::Connection& c) {
    return c.query(
        "SELECT s.id, s.text FROM segments s LEFT JOIN segment_embeddings e ON e.segment_id = s.id AND e.model = ?1 "
        "WHERE e.segment_id IS NULL ORDER BY s.id LIMIT ?2",
        [](const sqlite::Statement& row) -> Result<UnembeddedSegment> {
          UnembeddedSegment segment;
          if (auto read = row.read(segment.segment_id, segment.text); !read) {
            return std::unexpected(std::move(read.error()));
          }
          return segment;
        },
        model, limit);
  });
}

}  // namespace minutari::db
