#pragma once

#include <cstdint>
#include <optional>

// A meeting's stored start and end are Unix seconds that another program may have written: every sum or
// difference of them is taken only once both are times a meeting can have.
namespace minutari::db {

// From the Unix epoch to the last second of the year 9999: a date that every reader can write down.
inline constexpr int64_t earliest_meeting_time = 0;
inline constexpr int64_t latest_meeting_time = 253'402'300'799;

constexpr bool possible_meeting_time(int64_t unix_secs) {
  return unix_secs >= earliest_meeting_time && unix_secs <= latest_meeting_time;
}

// How many seconds lie from `started_at` to `ended_at`; none where either is no possible time or the end
// comes before the start.
constexpr std::optional<int64_t> seconds_between(int64_t started_at, int64_t ended_at) {
  if (!possible_meeting_time(started_at) || !possible_meeting_time(ended_at) || ended_at < started_at) {
    return std::nullopt;
  }
  return ended_at - started_at;
}

// `secs` after `started_at`; none where the start, or the time it gives, is no possible time.
constexpr std::optional<int64_t> seconds_after(int64_t started_at, int64_t secs) {
  if (!possible_meeting_time(started_at) || secs < 0 || secs > latest_meeting_time - started_at) return std::nullopt;
  return started_at + secs;
}

}  // namespace minutari::db
