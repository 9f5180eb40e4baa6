#pragma once

#include "app/support/FilePath.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <expected>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace minutari::app {

// The best video stream of a file, decoded frame by frame through FFmpeg. Readers of pictures build on it:
// they choose which frames they want and at what size. Belongs to one thread at a time.
class FfmpegVideoReader {
 public:
  // None when the file holds no video stream; an error naming FFmpeg's call and reason when it cannot be read.
  static std::expected<std::unique_ptr<FfmpegVideoReader>, QString> open(const FilePath& path);
  ~FfmpegVideoReader();
  FfmpegVideoReader(const FfmpegVideoReader&) = delete;
  FfmpegVideoReader& operator=(const FfmpegVideoReader&) = delete;

  const AVStream& stream() const;
  // The stream's length, else the file's; 0 when neither says.
  double durationSecs() const { return durationSecs_; }

  // Goes back to the keyframe at or before `pts` (in the stream's time base) with the decoder emptied.
  bool seekBackTo(int64_t pts);
  // The next frame in decoding order, valid until the next call; null at the end or on an error. A damaged
  // packet is skipped; after the last packet the decoder gives up the frames it still holds.
  const AVFrame* nextFrame();
  // `frame` scaled to `size`, in RGB32 or RGBA8888; a null image for another format or when it cannot be
  // converted.
  QImage picture(const AVFrame& frame, QSize size, QImage::Format format);

 private:
  FfmpegVideoReader() = default;

  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int stream_ = -1;
  double durationSecs_ = 0;
};

}  // namespace minutari::app
