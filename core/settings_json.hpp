#pragma once

#include "core/error.hpp"
#include "core/settings.hpp"

#include <string>
#include <string_view>

// The text of "settings.json".
namespace minutari::settings {

// Strict reading of one JSON object (RFC 8259, nothing after it but white space): keys outside the seventeen
// are skipped with their values; a key given twice, a value of the wrong type (null included) or a choice name
// outside its list is an error. Missing keys keep their defaults. "large-q8" reads as "large-f16".
Result<Settings> from_json_text(std::string_view text);

// All seventeen keys in field order, two-space indented, no line break after the closing brace. Fails on text
// fields that are not valid UTF-8.
Result<std::string> to_json_text(const Settings& settings);

}  // namespace minutari::settings
