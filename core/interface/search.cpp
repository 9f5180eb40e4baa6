#include "core/interface/search.hpp"

#include "core/interface/reader.hpp"

#include "core/search/backfill.hpp"
#include "core/search/embed.hpp"
#include "core/search/semantic.hpp"
#include "core/settings.hpp"

namespace minutari::interface {

std::vector<db::SemanticSearchHit> library_semantic_search(std::string_view query, int64_t limit) {
  auto hits = search::semantic_search(query, limit);
  if (!hits) {
    note_read_failure(hits.error());
    return {};
  }
  return std::move(*hits);
}

CoreResult settings_set_semantic_search_enabled(bool on) {
  if (auto saved = settings::set_semantic_search_enabled(on); !saved || !on) return core_result(saved);
  return core_result(search::backfill::start_indexing());
}

uint8_t embedding_model_status() { return search::embed::model_status(); }

float embedding_model_progress() { return search::embed::model_progress(); }

int64_t embedding_model_size_bytes() { return static_cast<int64_t>(search::embed::model_size_bytes()); }

std::string embedding_model_last_error() { return search::embed::model_last_error(); }

CoreResult embedding_model_start_download() { return settings_set_semantic_search_enabled(true); }

uint8_t semantic_backfill_status() { return search::backfill::status(); }

float semantic_backfill_progress() { return search::backfill::progress(); }

std::string semantic_backfill_last_error() { return search::backfill::last_error(); }

}  // namespace minutari::interface
