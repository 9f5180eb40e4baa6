#pragma once

#include "core/transcribe/whisper.hpp"

#include <string>
#include <string_view>
#include <vector>

// Removing the recogniser's repetitions: repeated sentences inside a segment and repeated segments.
namespace minutari::transcribe {

// The comparison key of two texts: Unicode letters and numbers kept (only ASCII capitals lowered), white
// space runs as single spaces, everything else dropped, no space at either end. "Hello, World!" and
// "hello world" share "hello world"; "a--b" gives "ab".
std::string normalize_for_dedup(std::string_view text);

// Collapses runs of three or more equal sentences inside each segment to their first, then drops segments
// that are empty once normalised, that equal the segment kept just before, or that equal one of the three
// before that and start less than 6000 ms from it.
std::vector<whisper::Segment> dedupe_segments(const std::vector<whisper::Segment>& segments);

}  // namespace minutari::transcribe
