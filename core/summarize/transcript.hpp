#pragma once

#include "core/db/segment.hpp"
#include "core/error.hpp"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A meeting's segments as the text a language model reads, and the cutting of long texts to what one request
// can hold. Lengths and budgets are in bytes; cuts never split a character.
namespace minutari::summarize::prompt {

// One line per segment: "<speaker>: <trimmed text>", "?" standing for a segment without speaker.
std::string format_transcript(std::span<const db::SegmentRow> segments);
// The same lines, each preceded by "[<position from 1>] ".
std::string format_transcript_numbered(std::span<const db::SegmentRow> segments);
// "Speaker 1 (12 turns), Speaker 2 (3 turns)": each label with the number of segments it speaks.
std::string format_speaker_roster(std::span<const db::SegmentRow> segments, std::span<const std::string> labels);

// Greedy chunks of whole lines within `budget`; a line longer than the budget is cut into pieces of its own.
// A zero budget is refused.
Result<std::vector<std::string>> chunk_transcript(std::string_view text, std::size_t budget);
// The text unchanged when it fits `head` + `tail`; else its first whole lines within `head`, "[…]" and its last
// whole lines within `tail`, or only its first `head` bytes when whole lines cannot be kept.
std::string cap_transcript_for_speaker_id(std::string_view text, std::size_t head, std::size_t tail);

}  // namespace minutari::summarize::prompt
