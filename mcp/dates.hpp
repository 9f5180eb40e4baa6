#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Dates as the server shows and reads them: ISO 8601 in the machine's local time with its offset.
namespace minutari::mcp::dates {

// "2026-03-01T14:30:00+01:00" for Unix seconds; none for a time before 1970 or past the year 9999, which
// no meeting has (another program may have stored one).
std::optional<std::string> iso_local(int64_t unix_seconds);

// "2026-03-01" (a local day: its first second, or its last with `end_of_day`), or a date and time
// "2026-03-01T14:30[:00]" with "Z" or "+hh:mm"/"-hh:mm", else local time. None for anything else.
std::optional<int64_t> parse(std::string_view text, bool end_of_day);

// "1:05:09" or "5:09" for a position in milliseconds.
std::string clock(int64_t milliseconds);

}  // namespace minutari::mcp::dates
