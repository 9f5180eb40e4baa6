#include "core/db/db.hpp"
#include "core/db/embedding.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace minutari::db {
namespace {

// The best `limit` candidates with their segments, best first, equal scores in scan order. The segments are
// read only for these: reading them with every stored vector would double the cost of the scan. A candidate
// whose segment is gone or unreadable is passed over.
Result<std::vector<SemanticSearchHit>> best_hits(sqlite::Connection& c, std::vector<ScoredSegment> candidates,
                                                 std::size_t limit) {
  std::ranges::stable_sort(candidates, std::ranges::greater{}, &ScoredSegment::score);
  auto segment = c.prepare("SELECT meeting_id, id, start_ms, end_ms, speaker, text FROM segments WHERE id = ?1");
  if (!segment) return std::unexpected(std::move(segment.error()));
  std::vector<SemanticSearchHit> hits;
  for (const auto& candidate : candidates) {
    if (hits.size() == limit) break;
    segment->reset();
    if (auto bound = segment->bind(candidate.segment_id); !bound) return std::unexpected(std::move(bound.error()));
    auto found = segment->step();
    if (!found) return std::unexpected(std::move(found.error()));
    SemanticSearchHit hit;
    if (!*found || !segment->read(hit.meeting_id, hit.segment_id, hit.start_ms, hit.end_ms, hit.speaker, hit.text)) {
      continue;
    }
    hit.score = candidate.score;
    hits.push_back(std::move(hit));
  }
  return hits;
}

}  // namespace

Result<std::vector<SemanticSearchHit>> Db::semantic_search(std::span<const float> query, std::string_view model,
                                                           int64_t limit, float min_score) {
  if (limit <= 0) return {};
  return locked("semantic search", [&](sqlite::Connection& c) -> Result<std::vector<SemanticSearchHit>> {
    auto candidates = embeddings_.score(c, query, model, min_score);
    if (!candidates) return std::unexpected(std::move(candidates.error()));
    return best_hits(c, std::move(*candidates), static_cast<std::size_t>(limit));
  });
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

Result<std::vector<UnembeddedSegment>> Db::segment_ids_without_embedding(std::string_view model, int64_t limit,
                                                                         int64_t after_id) {
  return locked("segments without embedding", [&](sqlite::Connection& c) {
    return c.query(
        "SELECT s.id, s.text FROM segments s LEFT JOIN segment_embeddings e ON e.segment_id = s.id AND e.model = ?1 "
        "WHERE e.segment_id IS NULL AND s.id > ?3 ORDER BY s.id LIMIT ?2",
        [](const sqlite::Statement& row) -> Result<UnembeddedSegment> {
          UnembeddedSegment segment;
          if (auto read = row.read(segment.segment_id, segment.text); !read) {
            return std::unexpected(std::move(read.error()));
          }
          return segment;
        },
        model, limit, after_id);
  });
}

}  // namespace minutari::db
