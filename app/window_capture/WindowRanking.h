#pragma once

#include "app/window_capture/WindowCandidate.h"

#include <QList>
#include <QSize>

namespace minutari::app {

// Whether a title names a call ("meeting", "huddle", ...), so its window is the likely one to record.
bool isCallLike(const QString& title);

// Ranks from a front-to-back list of window numbers; a number listed twice keeps its later position.
ZOrderRanks zOrderRanks(const QList<quint32>& frontToBack);

// The recordable windows of one application, best first: call-like ones, then front-most, then largest.
QList<WindowCandidate> rankApplicationWindows(const QList<WindowRecord>& windows, const QString& ownerID,
                                              const ZOrderRanks& ranks);

// The recordable titled windows of every application, front-most first.
QList<WindowCandidate> rankAllWindows(const QList<WindowRecord>& windows, const ZOrderRanks& ranks);

// The video's fixed pixel size for a window frame in points: twice the points, rounded down to even.
QSize videoPixelSize(const QSizeF& points);

// The video's average bit rate in bits per second.
qint64 videoBitRate(const QSize& pixels);

}  // namespace minutari::app
