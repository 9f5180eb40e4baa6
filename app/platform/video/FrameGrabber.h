#pragma once

#include <QImage>

#include <optional>

namespace minutari::app {

// Single pictures of one video file. Each instance holds its own demuxer and decoder: one per thread.
class FrameGrabber {
 public:
  virtual ~FrameGrabber() = default;

  // The video's length in seconds.
  virtual double durationSeconds() const = 0;
  // The first frame that lies within a second either side of `seconds`, turned upright, scaled down to fit
  // 1600×1000 (never up), as RGBA rows from the top; none when no frame that close can be decoded.
  virtual std::optional<QImage> frameAt(double seconds) = 0;
};

}  // namespace minutari::app
