#pragma once

#include <QHash>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace minutari::app {

// One window as the display server lists it, before it is judged as a candidate.
struct WindowRecord {
  quint32 id = 0;
  std::optional<QString> title;    // absent when the window has none
  QSizeF size;                     // frame in points
  bool onScreen = false;
  std::optional<QString> ownerID;  // the owning application's identifier, absent when unknown
};

// A window that can be recorded as video.
struct WindowCandidate {
  quint32 id = 0;
  QString title;  // empty when the window has none
  QSizeF size;    // frame in points when the list was made
  QString owner;  // the owning application's identifier, empty when unknown

  friend bool operator==(const WindowCandidate&, const WindowCandidate&) = default;
};

// Window number to its position in the front-to-back order of on-screen windows.
using ZOrderRanks = QHash<quint32, qint64>;

}  // namespace minutari::app
