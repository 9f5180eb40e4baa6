#pragma once

#include "app/platform/video/FrameGrabber.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace minutari::app {

// Frames of a video file through FFmpeg: a seek to the keyframe at or before the asked time, then decoding
// forward to the first frame close enough.
class FfmpegFrameGrabber final : public FrameGrabber {
 public:
  // None when the file cannot be read or holds no decodable video.
  static std::unique_ptr<FfmpegFrameGrabber> open(const QString& path);
  ~FfmpegFrameGrabber() override;
  FfmpegFrameGrabber(const FfmpegFrameGrabber&) = delete;
  FfmpegFrameGrabber& operator=(const FfmpegFrameGrabber&) = delete;

  double durationSeconds() const override { return duration_; }
  std::optional<QImage> frameAt(double seconds) override;

 private:
  FfmpegFrameGrabber() = default;
  bool openFile(const QString& path);
  double secondsOf(const AVFrame* frame) const;
  // The next decoded frame; none at the end of the stream or on an error.
  AVFrame* nextFrame();
  QImage upright(const AVFrame* frame);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int stream_ = -1;
  double duration_ = 0;
  // The stream's display matrix; the identity when it has none.
  std::array<int32_t, 9> display_{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
};

}  // namespace minutari::app
