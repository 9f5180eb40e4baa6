#pragma once

#include <string>
#include <string_view>

namespace minutari::db {

// The full Unicode lower-case mapping of a UTF-8 text ("ÄRGER" -> "ärger", "İ" -> "i̇"), for
// case-insensitive substring matching. Ill-formed sequences pass through unchanged.
std::string lower_case(std::string_view text);

}  // namespace minutari::db
