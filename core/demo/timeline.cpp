#include "core/demo/timeline.hpp"

#include "core/text.hpp"

#include <algorithm>
#include <ctime>
#include <optional>

namespace minutari::demo {
namespace {

constexpr int64_t first_line_ms = 800;
constexpr int64_t ms_per_word = 360;
constexpr int64_t ms_per_line = 500;
constexpr int64_t shortest_line_ms = 1400;
constexpr int64_t longest_line_ms = 14000;
constexpr int64_t pause_ms = 280;
constexpr int64_t closing_ms = 880;
constexpr int64_t empty_meeting_ms = 1400;

std::optional<std::tm> local_time(int64_t unix_seconds) {
  const auto t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return std::nullopt;
  return local;
}

bool same_wall_clock(const std::tm& a, const std::tm& b) {
  return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
         a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The instant showing `wanted` on the local clock with the given daylight-saving flag, when there is one.
std::optional<int64_t> instant_showing(const std::tm& wanted, int is_dst) {
  std::tm probe = wanted;
  probe.tm_isdst = is_dst;
  const std::time_t t = std::mktime(&probe);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  const auto shown = local_time(t);
  if (!shown || !same_wall_clock(*shown, wanted) || shown->tm_isdst != is_dst) return std::nullopt;
  return static_cast<int64_t>(t);
}

}  // namespace

std::size_t word_count(std::string_view text) {
  std::size_t words = 0;
  bool in_word = false;
  for (char32_t c : text::decode_utf8(text)) {
    const bool space = text::is_white_space(c);
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

Timeline lay_out_transcript(std::span<const SeedSegment> segments) {
  Timeline timeline;
  timeline.segments.reserve(segments.size());
  int64_t start = first_line_ms;
  for (const auto& segment : segments) {
    const auto spoken = static_cast<int64_t>(word_count(segment.text)) * ms_per_word + ms_per_line;
    const int64_t end = start + std::clamp(spoken, shortest_line_ms, longest_line_ms);
    timeline.segments.push_back({start, end});
    start = end + pause_ms;
  }
  timeline.length_ms = segments.empty() ? empty_meeting_ms : timeline.segments.back().end_ms + closing_ms;
  return timeline;
}

int64_t local_start_time(int64_t now, int64_t days_ago, uint32_t hour, uint32_t minute) {
  const int64_t gone_back = now - days_ago * 24 * 60 * 60;
  auto wanted = local_time(gone_back);
  if (!wanted) return gone_back;
  wanted->tm_hour = static_cast<int>(hour);
  wanted->tm_min = static_cast<int>(minute);
  wanted->tm_sec = 0;
  // Asking once per daylight-saving flag finds both readings of a repeated hour and none of a skipped one.
  const auto standard = instant_showing(*wanted, 0);
  const auto daylight = instant_showing(*wanted, 1);
  if (standard && daylight && *standard != *daylight) return gone_back;
  if (standard) return *standard;
  if (daylight) return *daylight;
  return gone_back;
}

}  // namespace minutari::demo
