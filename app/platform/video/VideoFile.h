#pragma once

#include "app/platform/video/FfmpegVideoReader.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

namespace minutari::app {

// The picture of a meeting's window video, decoded on demand: `frameAt` gives the frame on screen at a
// time, decoding forward from the last one and seeking only when the time goes back or jumps far ahead.
// Belongs to one thread at a time.
class VideoFile {
 public:
  // None when the file holds no video stream; an error when it cannot be read.
  static std::expected<std::unique_ptr<VideoFile>, QString> open(const FilePath& path);

  double durationSecs() const { return reader_->durationSecs(); }

  struct Frame {
    QImage image;
    // In the stream's time base.
    int64_t pts = 0;
  };
  // The last frame starting at or before `secs` (the first frame before it starts); empty when the file
  // yields no frame.
  const Frame& frameAt(double secs);

 private:
  explicit VideoFile(std::unique_ptr<FfmpegVideoReader> reader);
  // The next frame in decoding order; none at the end or on an error.
  std::optional<Frame> decodeNext();
  void seekTo(int64_t pts);
  // A time in the stream's time base; a time that falls on a frame's start (within rounding) is that frame's.
  int64_t ptsAt(double secs) const;

  std::unique_ptr<FfmpegVideoReader> reader_;
  double timeBase_ = 0;
  Frame current_;
  std::optional<Frame> upcoming_;
  bool ended_ = false;
};

}  // namespace minutari::app
