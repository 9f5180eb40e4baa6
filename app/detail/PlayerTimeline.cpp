#include "app/detail/PlayerTimeline.h"

namespace minutari::app {

QString formatPlayerTime(double secs) {
  // Beyond this no whole number of seconds fits 64 bits; such a time is as meaningless as infinity.
  constexpr double largest = 9.2e18;
  const double rounded = std::round(secs);
  if (!std::isfinite(rounded) || std::abs(rounded) > largest) return QStringLiteral("0:00");
  const auto whole = static_cast<int64_t>(rounded);
  return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace minutari::app
