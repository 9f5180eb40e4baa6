#include "app/recording/CaptureGaps.h"

#include "app/support/DateTexts.h"

#include <algorithm>

namespace minutari::app {

namespace {

using namespace std::chrono_literals;

// Shorter stretches are a device handing over to the next, or delivery running late, with nothing of the
// meeting missed. Stretches closer than that are one.
constexpr auto shortestNoted = 1s;

QString sideName(CaptureGaps::Side side) {
  return side == CaptureGaps::Side::microphone ? QStringLiteral("Microphone") : QStringLiteral("System audio");
}

// A stretch as a note tells it.
struct Stretch {
  CaptureGaps::Instant from;
  CaptureGaps::Instant to;
  bool toTheEnd;
  bool disconnected;

  bool meets(const Stretch& other) const { return from <= other.to + shortestNoted && other.from <= to + shortestNoted; }
  void take(const Stretch& other) {
    from = std::min(from, other.from);
    to = std::max(to, other.to);
    toTheEnd = toTheEnd || other.toTheEnd;
    disconnected = disconnected || other.disconnected;
  }
};

// The stretches in order, those that meet made one.
std::vector<Stretch> joined(std::vector<Stretch> stretches) {
  std::ranges::sort(stretches, {}, &Stretch::from);
  std::vector<Stretch> joined;
  for (const Stretch& stretch : stretches) {
    if (!joined.empty() && joined.back().meets(stretch)) joined.back().take(stretch);
    else joined.push_back(stretch);
  }
  return joined;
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
  if (open(side) == nullptr) gaps_.push_back({side, std::max(at, origin_), std::nullopt, true});
}

void CaptureGaps::resumed(Side side, Instant at) {
  if (Gap* gap = open(side)) gap->to = std::max(at, gap->from);
}

void CaptureGaps::missed(Side side, std::chrono::milliseconds from, std::chrono::milliseconds length) {
  gaps_.push_back({side, origin_ + from, origin_ + from + length, false});
}

bool CaptureGaps::Note::tellsAgain(const Note& earlier) const {
  return side == earlier.side && from <= earlier.to + shortestNoted && earlier.from <= to + shortestNoted;
}

std::vector<CaptureGaps::Note> CaptureGaps::notes(Instant end) const {
  return notesOf(end, [](const Stretch&) { return true; });
}

QStringList CaptureGaps::texts(const std::vector<Note>& notes) {
  QStringList texts;
  for (const Note& note : notes) texts.append(note.text);
  return texts;
}

std::vector<CaptureGaps::Note> CaptureGaps::settledNotes(Instant now) const {
  return notesOf(now, [now](const Stretch& stretch) { return !stretch.toTheEnd && stretch.to + shortestNoted <= now; });
}

template <class Keep>
std::vector<CaptureGaps::Note> CaptureGaps::notesOf(Instant end, Keep keep) const {
  const auto position = [this](Instant at) {
    return minutesAndSeconds(std::chrono::floor<std::chrono::seconds>(at - origin_).count());
  };
  const auto stretchesOf = [&](Side side) {
    std::vector<Stretch> stretches;
    for (const Gap& gap : gaps_) {
      if (gap.side == side) stretches.push_back({gap.from, gap.to.value_or(end), !gap.to, gap.disconnected});
    }
    return joined(std::move(stretches));
  };
  std::vector<Note> notes;
  for (const Side side : {Side::microphone, Side::systemAudio}) {
    for (const Stretch& stretch : stretchesOf(side)) {
      if (stretch.to - stretch.from < shortestNoted || !keep(stretch)) continue;
      notes.push_back({side, stretch.from, stretch.to,
                       QStringLiteral("%1 %2 from %3 to %4")
                           .arg(sideName(side), stretch.disconnected ? QStringLiteral("disconnected") : QStringLiteral("paused"),
                                position(stretch.from), stretch.toTheEnd ? QStringLiteral("the end") : position(stretch.to))});
    }
  }
  return notes;
}

}  // namespace minutari::app
