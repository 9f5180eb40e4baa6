#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace minutari::app {

// A moment as the user's locale writes a medium date with a short time ("Dec 12, 2026, 9:57 PM"), in the
// local time zone; "Unknown date" for no moment.
QString mediumDateShortTime(const QDateTime& moment);

// "m:ss" of a whole number of seconds; minutes are never split into hours. Every length and moment of a
// meeting is written this way, so the header, the list and the player read the same second.
QString minutesAndSeconds(int64_t secs);

}  // namespace minutari::app
