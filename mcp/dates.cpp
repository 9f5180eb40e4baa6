#include "mcp/dates.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <ctime>

namespace minutari::mcp::dates {

namespace {

// Reads exactly `digits` decimal digits at `at`, moving past them. Digits only: a sign, which from_chars
// would take, is no part of a date.
std::optional<int> number(std::string_view text, std::size_t& at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  const std::string_view field = text.substr(at, digits);
  if (!std::ranges::all_of(field, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  int value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  at += digits;
  return value;
}

bool expect(std::string_view text, std::size_t& at, char wanted) {
  if (at >= text.size() || text[at] != wanted) return false;
  ++at;
  return true;
}

// The offset east of UTC in seconds from "Z", "+hh:mm" or "-hh:mm" at `at`.
std::optional<int64_t> offset(std::string_view text, std::size_t& at) {
  if (expect(text, at, 'Z') || expect(text, at, 'z')) return 0;
  const char sign = at < text.size() ? text[at] : '\0';
  if (sign != '+' && sign != '-') return std::nullopt;
  ++at;
  const auto hours = number(text, at, 2);
  if (!hours || !expect(text, at, ':')) return std::nullopt;
  const auto minutes = number(text, at, 2);
  if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  const int64_t east = *hours * 3600 + *minutes * 60;
  return sign == '+' ? east : -east;
}

bool valid_day(int year, int month, int day) {
  static constexpr int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > lengths[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month != 2 || day < 29 || leap;
}

}  // namespace

std::optional<std::string> iso_local(int64_t unix_seconds) {
  constexpr int64_t end_of_9999 = 253'402'300'799;
  if (unix_seconds < 0 || unix_seconds > end_of_9999) return std::nullopt;
  const auto time = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr || local.tm_year + 1900 > 9999) return std::nullopt;
  const long east = local.tm_gmtoff;
  const long minutes = (east < 0 ? -east : east) / 60;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, east < 0 ? '-' : '+', minutes / 60,
                     minutes % 60);
}

std::optional<int64_t> parse(std::string_view text, bool end_of_day) {
  std::size_t at = 0;
  const auto year = number(text, at, 4);
  if (!year || !expect(text, at, '-')) return std::nullopt;
  const auto month = number(text, at, 2);
  if (!month || !expect(text, at, '-')) return std::nullopt;
  const auto day = number(text, at, 2);
  if (!day || !valid_day(*year, *month, *day)) return std::nullopt;
  std::tm fields{};
  fields.tm_year = *year - 1900;
  fields.tm_mon = *month - 1;
  fields.tm_mday = *day;
  fields.tm_isdst = -1;
  if (at == text.size()) {
    // The day ends where the next one starts, which is not always 24 hours later.
    if (end_of_day) fields.tm_mday += 1;
    const std::time_t start = std::mktime(&fields);
    if (start == -1) return std::nullopt;
    return end_of_day ? start - 1 : start;
  }
  if (!expect(text, at, 'T') && !expect(text, at, 't') && !expect(text, at, ' ')) return std::nullopt;
  const auto hour = number(text, at, 2);
  if (!hour || !expect(text, at, ':')) return std::nullopt;
  const auto minute = number(text, at, 2);
  if (!minute) return std::nullopt;
  std::optional<int> second = 0;
  if (expect(text, at, ':')) second = number(text, at, 2);
  if (!second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  fields.tm_hour = *hour;
  fields.tm_min = *minute;
  fields.tm_sec = *second;
  if (at == text.size()) {
    const std::time_t local = std::mktime(&fields);
    return local == -1 ? std::nullopt : std::optional<int64_t>(local);
  }
  const auto east = offset(text, at);
  if (!east || at != text.size()) return std::nullopt;
  return static_cast<int64_t>(timegm(&fields)) - *east;
}

std::string clock(int64_t milliseconds) {
  const int64_t total = (milliseconds < 0 ? 0 : milliseconds) / 1000;
  const int64_t hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
  if (hours > 0) return fmt::format("{}:{:02}:{:02}", hours, minutes, seconds);
  return fmt::format("{}:{:02}", minutes, seconds);
}

}  // namespace minutari::mcp::dates
