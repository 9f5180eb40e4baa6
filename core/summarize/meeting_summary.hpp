#pragma once

#include "core/error.hpp"
#include "core/summarize/summarizer.hpp"

#include <string_view>

namespace minutari::summarize {

// The summary stage of a meeting: its transcript summarised by the chosen back end, the summary and its source
// stored, the title set (and the track files named after it) when the meeting has none, and its action points
// replaced. Reports 0.05 once the segments are read, 0.1 once the transcript is built, then the back end's
// own fractions mapped onto 0.1..0.95. A reply without a summary never replaces a stored one.
Result<SummaryResult> summarize_meeting(std::string_view meeting_id, const ProgressCallback& progress);

}  // namespace minutari::summarize
