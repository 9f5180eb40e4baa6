#pragma once

#include "app/support/FilePath.h"
#include "app/platform/video/Mp4VideoWriter.h"

#include <QSize>
#include <QString>

#include <expected>
#include <memory>

namespace minutari::app {

// An MP4 file with one HEVC video track ("hev1", no B-frames) of a fixed pixel size, fed BGRA pictures
// of any size with their times. Not thread-safe; one thread at a time.
class HevcFileWriter {
 public:
  static std::expected<std::unique_ptr<HevcFileWriter>, QString> create(const FilePath& path, QSize pixels,
                                                                        qint64 bitRate);

  // Scales the picture to the video's size and encodes it at `micros` after the first picture.
  std::expected<void, QString> write(const uchar* bgra, int stride, QSize size, qint64 micros);
  // Drains the encoder and writes the file's index.
  std::expected<void, QString> finish() { return file_->finish(); }
  // Whether the file as it lies on disk plays a picture.
  bool playable() const { return file_->playable(); }

 private:
  explicit HevcFileWriter(std::unique_ptr<Mp4VideoWriter> file) : file_(std::move(file)) {}

  std::unique_ptr<Mp4VideoWriter> file_;
};

}  // namespace minutari::app
