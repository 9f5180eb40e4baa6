#pragma once

#include "core/db/segment.hpp"
#include "core/interface/core_result.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Semantic search as the library window and the settings see it: the search itself, the switch, the
// text-embedding model's file and the background indexing.
namespace minutari::interface {

// Blocks while the query is embedded. Empty on every failure, also while the model is missing.
std::vector<db::SemanticSearchHit> library_semantic_search(std::string_view query, int64_t limit);

// Switching on, once saved, starts the background indexing (which fetches the model first when missing);
// switching off only saves and stops nothing.
CoreResult settings_set_semantic_search_enabled(bool on);

// 0 missing, 1 downloading, 2 ready, 3 failed.
uint8_t embedding_model_status();
float embedding_model_progress();
int64_t embedding_model_size_bytes();
std::string embedding_model_last_error();
// Switches semantic search on and starts the indexing, which downloads the model first.
CoreResult embedding_model_start_download();

// 0 idle, 1 running, 2 done, 3 failed.
uint8_t semantic_backfill_status();
float semantic_backfill_progress();
std::string semantic_backfill_last_error();

}  // namespace minutari::interface
