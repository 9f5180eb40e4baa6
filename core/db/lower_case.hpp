#pragma once

#include "core/db/text_span.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace minutari::db {

// The full Unicode lower-case mapping of a UTF-8 text ("ÄRGER" -> "ärger", "İ" -> "i̇"), for
// case-insensitive substring matching. Ill-formed sequences pass through unchanged.
std::string lower_case(std::string_view text);

// The text as the full-text index compares it: lower-cased, with the diacritics of letters taken away
// ("Café" -> "cafe", "JÜRGEN" -> "jurgen"), so every search of the library folds the same way.
std::string search_folded(std::string_view text);

// Where search_folded(text) holds `folded_query`, each occurrence after the one before it, as the stretches
// of `text` whose characters it covers (overlapping ones joined): what a search that folds both sides finds.
std::vector<TextSpan> folded_occurrences(std::string_view text, std::string_view folded_query);

}  // namespace minutari::db
