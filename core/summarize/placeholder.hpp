#pragma once

#include <string_view>

namespace minutari::summarize {

// Whether a speaker label is one diarisation made up ("Speaker " and ASCII digits) rather than a name: only
// those are named automatically.
bool is_placeholder_label(std::string_view label);

}  // namespace minutari::summarize
