#pragma once

#include "core/error.hpp"
#include "core/summarize/services.hpp"

#include <string>
#include <string_view>

// Name suggestions for a meeting's placeholder speakers, asked of the summary back end and kept only where
// the transcript itself shows the person being addressed next to that speaker's turns.
namespace minutari::summarize::speakers {

// Replaces the meeting's speaker suggestions with what survives the checks and gives how many were stored.
// Returns 0 and touches nothing when summaries are off or the meeting has no placeholder speaker.
Result<unsigned> identify_speakers(std::string_view meeting_id, const ProgressCallback& progress);

// The turn trimmed and cut to 140 characters (then "…").
std::string trim_turn(std::string_view text);
// Two turns as evidence: "<first> → <second>", each trimmed and cut.
std::string evidence_pair(std::string_view a, std::string_view b);

}  // namespace minutari::summarize::speakers
