#include "core/search/semantic.hpp"

#include "core/db/db.hpp"
#include "core/models/catalogue.hpp"
#include "core/search/embed.hpp"
#include "core/text.hpp"

#include <filesystem>
#include <optional>

namespace minutari::search {
namespace {

// The model file when it is ready to be read.
std::optional<std::filesystem::path> ready_model() {
  if (embed::model_status() != models::variant_ready) return std::nullopt;
  return embed::model_file_path();
}

}  // namespace

Result<std::vector<db::SemanticSearchHit>> semantic_search(std::string_view query, int64_t limit) {
  const std::string_view trimmed = text::trim_white_space_view(query);
  if (trimmed.empty()) return {};
  const auto model = ready_model();
  if (!model) return fail("embedding model not downloaded");
  auto vector = embed::embed_prefixed(*model, embed::query_prefix, trimmed);
  if (!vector) return std::unexpected(std::move(vector.error()));
  db::Db* db = db::try_db();
  if (db == nullptr) return fail("db unavailable");
  return db->semantic_search(*vector, models::text_embedding_model.vector_model, limit, minimum_score);
}

Status index_meeting_embeddings(std::string_view meeting_id) {
  const auto model = ready_model();
  if (!model) return fail("embedding model not on disk");
  db::Db* db = db::try_db();
  if (db == nullptr) return fail("db unavailable");
  auto segments = db->list_segments(meeting_id);
  if (!segments) return std::unexpected(std::move(segments.error()));
  for (const auto& segment : *segments) {
    auto vector = embed::embed_prefixed(*model, embed::passage_prefix, segment.text);
    if (!vector) return std::unexpected(std::move(vector.error()));
    if (auto stored = db->insert_segment_embedding(segment.id, models::text_embedding_model.vector_model, *vector);
        !stored) {
      return stored;
    }
  }
  return {};
}

}  // namespace minutari::search
