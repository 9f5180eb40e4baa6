#pragma once

#include <QString>

#include <cmath>
#include <cstdint>
#include <optional>

namespace minutari::app {

// The whole seconds in a time, as a clock counts them (1.9 s is 1 s); none for a time that is not finite or
// too large to count in whole seconds.
std::optional<int64_t> wholeSeconds(double secs);

// "m:ss" of the whole seconds in a time; a time without them reads "0:00".
QString formatPlayerTime(double secs);

// The speaker of the first segment, in list order, that covers the moment at `fraction` of the meeting
// (start inclusive, end exclusive); none when no segment does or the meeting has no length.
template <class Segments>
std::optional<QString> speakerAtFraction(const Segments& segments, double fraction, double durationSecs) {
  if (!(durationSecs > 0)) return std::nullopt;
  const double ms = std::trunc(fraction * durationSecs * 1000.0);
  if (!std::isfinite(ms)) return std::nullopt;
  const auto at = static_cast<int64_t>(ms);
  for (const auto& segment : segments) {
    if (segment.startMs <= at && segment.endMs > at) return segment.speaker;
  }
  return std::nullopt;
}

}  // namespace minutari::app
