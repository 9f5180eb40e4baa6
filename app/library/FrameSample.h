#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace minutari::app {

// A name read on one frame of a meeting's window video, with the centre of its text in per-mille of the
// frame's width (from the left) and height (from the top).
struct Tile {
  QString name;
  int cx = 0;
  int cy = 0;

  bool operator==(const Tile&) const = default;
};

// One analysed frame: its probe time, where the speaker highlight lies (-1, -1 and 0 without one) and the
// names read on it.
struct FrameSample {
  double t = 0;
  int activeCx = -1;
  int activeCy = -1;
  int accentPm = 0;
  QList<Tile> tiles;

  bool operator==(const FrameSample&) const = default;
};

// The frame samples as the core reads them: a compact UTF-8 JSON array, one object per sample with the
// keys "t", "active_cx", "active_cy", "accent_pm" and "tiles" ("name", "cx", "cy" each), integers written
// as integers.
QByteArray frameSampleDocument(const QList<FrameSample>& samples);

}  // namespace minutari::app
