#include "app/recording/CaptureGaps.h"

#include "app/support/DateTexts.h"

#include <algorithm>

namespace minutari::app {

namespace {

using namespace std::chrono_literals;

// Shorter stretches are a device handing over to the next, with nothing of the meeting missed.
constexpr auto shortestNoted = 1s;

QString sideName(CaptureGaps::Side side) {
  return side == CaptureGaps::Side::microphone ? QStringLiteral("Microphone") : QStringLiteral("System audio");
}

}  // namespace

void CaptureGaps::begin(Instant origin) {
  origin_ = origin;
  gaps_.clear();
}

CaptureGaps::Gap* CaptureGaps::open(Side side) {
  const auto found = std::ranges::find_if(gaps_, [side](const Gap& gap) { return gap.side == side && !gap.to; });
  return found == gaps_.end() ? nullptr : &*found;
}

void CaptureGaps::lost(Side side, Instant at) {
  if (open(side) == nullptr) gaps_.push_back({side, std::max(at, origin_), std::nullopt});
}

void CaptureGaps::resumed(Side side, Instant at) {
  if (Gap* gap = open(side)) gap->to = std::max(at, gap->from);
}

QStringList CaptureGaps::notes(Instant end) const {
  const auto position = [this](Instant at) {
    return minutesAndSeconds(std::chrono::floor<std::chrono::seconds>(at - origin_).count());
  };
  QStringList notes;
  for (const Side side : {Side::microphone, Side::systemAudio}) {
    for (const Gap& gap : gaps_) {
      if (gap.side != side || gap.to.value_or(end) - gap.from < shortestNoted) continue;
      notes.append(QStringLiteral("%1 disconnected from %2 to %3")
                       .arg(sideName(side), position(gap.from), gap.to ? position(*gap.to) : QStringLiteral("the end")));
    }
  }
  return notes;
}

}  // namespace minutari::app
