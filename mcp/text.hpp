#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Measuring and scanning the texts a client sends.
namespace minutari::mcp {

// Characters as JSON Schema counts them: Unicode code points of UTF-8 text.
std::size_t code_points(std::string_view text);

// The first prefix term of a full-text query ("t*", "\"ab\"*") whose word before the "*" has fewer than
// `min_length` characters; none when every prefix term is long enough. A short prefix expands to a large
// part of the index's words, and a few of them make one query walk the whole library.
std::optional<std::string> short_prefix_term(std::string_view query, std::size_t min_length);

}  // namespace minutari::mcp
