#pragma once

#include "core/demo/seed.hpp"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// When a demo meeting took place and where its lines fall, in milliseconds from its start.
namespace minutari::demo {

struct TimedSegment {
  int64_t start_ms = 0;
  int64_t end_ms = 0;
};

struct Timeline {
  std::vector<TimedSegment> segments;  // one per transcript line, in order
  int64_t length_ms = 0;
};

// The pieces of `text` between runs of Unicode white space.
std::size_t word_count(std::string_view text);

// Lines are paced like speech: 360 ms a word plus 500 ms, kept within 1.4 s and 14 s, with 280 ms between
// them; the meeting opens 800 ms before the first line and closes 880 ms after the last.
Timeline lay_out_transcript(std::span<const SeedSegment> segments);

// The Unix time of hour:minute:00 local time on the local date `days_ago` times 24 hours before `now`. Where
// that local time is skipped or repeated by a clock change, the moment 24 hours times `days_ago` before
// `now` is taken instead.
int64_t local_start_time(int64_t now, int64_t days_ago, uint32_t hour, uint32_t minute);

}  // namespace minutari::demo
