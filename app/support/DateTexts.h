#pragma once

#include <QDateTime>
#include <QString>

namespace minutari::app {

// A moment as the user's locale writes a medium date with a short time ("Dec 12, 2026, 9:57 PM"), in the
// local time zone.
QString mediumDateShortTime(const QDateTime& moment);

}  // namespace minutari::app
