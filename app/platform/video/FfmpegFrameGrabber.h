#pragma once

#include "app/platform/video/FfmpegVideoReader.h"
#include "app/platform/video/FrameGrabber.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

struct AVFrame;

namespace minutari::app {

// Frames of a video file through FFmpeg: a seek to the keyframe at or before the asked time, then decoding
// forward to the first frame close enough.
class FfmpegFrameGrabber final : public FrameGrabber {
 public:
  // None when the file cannot be read or holds no decodable video.
  static std::unique_ptr<FfmpegFrameGrabber> open(const FilePath& path);

  double durationSeconds() const override { return reader_->durationSecs(); }
  std::optional<QImage> frameAt(double seconds) override;

 private:
  explicit FfmpegFrameGrabber(std::unique_ptr<FfmpegVideoReader> reader);
  double secondsOf(const AVFrame& frame) const;
  QImage upright(const AVFrame& frame);

  std::unique_ptr<FfmpegVideoReader> reader_;
  // The stream's display matrix; the identity when it has none.
  std::array<int32_t, 9> display_{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
};

}  // namespace minutari::app
