#pragma once

#include "app/library/FrameSample.h"
#include "app/platform/ocr/TextRecognizer.h"
#include "app/platform/video/FrameGrabber.h"

#include <QImage>
#include <QString>

#include <optional>

namespace minutari::app {

// Where a frame's accent-blue speaker highlight lies: its centre in per-mille of the width and height and
// its pixels per thousand examined; -1, -1 and 0 when the frame has none.
struct AccentCentroid {
  int cx = -1;
  int cy = -1;
  int pm = 0;

  bool operator==(const AccentCentroid&) const = default;
};
AccentCentroid accentCentroid(const QImage& frame);

// Whether a recognised text may be a person's name as a meeting application labels a video tile: one to
// three words of letters (and "."), starting with a capital, no digit, no hyphen, no button word.
bool looksLikeName(const QString& text);

// The names a recogniser reads on a frame with enough confidence, trimmed, in the order it reports them.
QList<Tile> tileNameLabels(TextRecognizer& recognizer, const QImage& frame);

// The frame at `t` with its names and highlight; none when no frame can be decoded there or the frame
// shows neither names nor a highlight. Without a recogniser a frame has no names.
std::optional<FrameSample> analyzeFrame(FrameGrabber& grabber, TextRecognizer* recognizer, double t);

}  // namespace minutari::app
