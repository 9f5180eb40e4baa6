#pragma once

#include <QString>

#include <expected>
#include <functional>
#include <memory>

extern "C" {
#include <libavutil/avutil.h>
}

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace minutari::app {

// One media file opened for reading, with at most one of its streams decoded. Frames come one at a time,
// so a file of any length is read in constant memory.
class MediaInput {
 public:
  // The message names no detail of the demuxer: it is shown to the user as it stands.
  static std::expected<std::unique_ptr<MediaInput>, QString> open(const QString& path);
  ~MediaInput();
  MediaInput(const MediaInput&) = delete;
  MediaInput& operator=(const MediaInput&) = delete;

  // The first stream of the kind, or -1. Cover art travels as a one-picture video stream and is no video.
  int firstStream(AVMediaType type) const;
  AVStream* stream(int index) const;
  // In seconds; NaN when the file does not say.
  double durationSeconds() const;

  // Opens the decoder of `stream`; false when there is none for its codec or it does not open.
  bool openDecoder(int stream);
  AVCodecContext* decoder() const { return decoder_; }

  using FrameSink = std::function<std::expected<void, QString>(AVFrame& frame)>;
  // Hands every decoded frame of the opened stream to `take`, in order, then the decoder's last ones.
  // A failure of `take` ends the pass with its message; a read or decode error ends it with `failure`.
  // A damaged packet is skipped, as players do.
  std::expected<void, QString> decode(const FrameSink& take, const QString& failure);

 private:
  MediaInput() = default;
  std::expected<void, QString> drainDecoder(const FrameSink& take, const QString& failure);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* decoder_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int decodedStream_ = -1;
};

}  // namespace minutari::app
