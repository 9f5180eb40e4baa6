#pragma once

#include <QSize>
#include <QString>

#include <expected>
#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace minutari::app {

// An MP4 file with one HEVC video track ("hev1", no B-frames) of a fixed pixel size, fed BGRA pictures
// of any size with their times. Not thread-safe; one thread at a time.
class HevcFileWriter {
 public:
  static std::expected<std::unique_ptr<HevcFileWriter>, QString> create(const QString& path, QSize pixels,
                                                                        qint64 bitRate);
  // Leaves an unfinished file as it is.
  ~HevcFileWriter();
  HevcFileWriter(const HevcFileWriter&) = delete;
  HevcFileWriter& operator=(const HevcFileWriter&) = delete;

  // Scales the picture to the video's size and encodes it at `micros` after the first picture.
  std::expected<void, QString> write(const uchar* bgra, int stride, QSize size, qint64 micros);
  // Drains the encoder and writes the file's index.
  std::expected<void, QString> finish();
  int framesWritten() const { return frames_; }

 private:
  HevcFileWriter() = default;
  std::expected<void, QString> open(const QString& path, QSize pixels, qint64 bitRate);
  std::expected<void, QString> drain(const AVFrame* frame);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int frames_ = 0;
};

}  // namespace minutari::app
