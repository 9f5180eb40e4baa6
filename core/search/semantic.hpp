#pragma once

#include "core/db/segment.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

// Search by meaning over the stored segment vectors, and the vectors of one freshly transcribed meeting.
// Both run on the caller's thread and never download the model.
namespace minutari::search {

// Hits are dot products of unit vectors; below this they share too little meaning to be shown.
inline constexpr float minimum_score = 0.8F;

// The stored segments closest in meaning to the query, best first, at most `limit`. A blank query gives
// none without consulting the model or the database.
Result<std::vector<db::SemanticSearchHit>> semantic_search(std::string_view query, int64_t limit);

// Stores a vector for every segment of the meeting, replacing earlier ones; the first failure ends it and the
// vectors stored before it stay.
Status index_meeting_embeddings(std::string_view meeting_id);

}  // namespace minutari::search
