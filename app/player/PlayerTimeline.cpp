#include "app/player/PlayerTimeline.h"

#include "app/support/DateTexts.h"

namespace minutari::app {

std::optional<int64_t> wholeSeconds(double secs) {
  // Beyond this no whole number of seconds fits 64 bits; such a time is as meaningless as infinity.
  constexpr double largest = 9.2e18;
  const double whole = std::trunc(secs);
  if (!std::isfinite(whole) || std::abs(whole) > largest) return std::nullopt;
  return static_cast<int64_t>(whole);
}

QString formatPlayerTime(double secs) { return minutesAndSeconds(wholeSeconds(secs).value_or(0)); }

}  // namespace minutari::app
