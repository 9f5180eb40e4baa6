#pragma once

#include "core/db/text_span.hpp"
#include "core/error.hpp"

#include <sqlite3.h>

#include <span>
#include <vector>

namespace minutari::db {

// The SQL name of the full-text auxiliary function that tells where a row matched.
inline constexpr const char* match_spans_function = "match_spans";

// Makes match_spans(segments_fts) callable on the connection: for the row at hand, the byte stretches of
// its text that the running MATCH found (offsets into the text with U+FFFD for each ill-formed sequence, as
// the core hands it out), one per phrase instance (a whole quoted phrase or NEAR group's
// phrase is one stretch), overlapping instances joined, in text order. They come as a BLOB that
// decode_match_spans reads.
Status register_match_spans(sqlite3* connection);

std::vector<TextSpan> decode_match_spans(std::span<const std::byte> blob);

}  // namespace minutari::db
