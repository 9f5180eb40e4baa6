#pragma once

#include <QRect>

namespace minutari::app {

// `frame` shrunk to the size of `available` where it is larger, then moved the least distance that puts
// it wholly inside: a window never opens beyond the screen's edges or under its panels.
QRect fittedFrame(QRect frame, const QRect& available);

// A frame of `size` centred in `available`, fitted as above; at the origin when there is no screen.
QRect centredFrame(QSize size, const QRect& available);

// The available geometry of the screen under the centre of `frame`, else of the primary screen; empty
// when there is no screen at all.
QRect availableGeometryAround(const QRect& frame);

}  // namespace minutari::app
