#include "app/window_capture/HevcFileWriter.h"

extern "C" {
#include <libavutil/macros.h>
#include <libswscale/swscale.h>
}

namespace minutari::app {

std::expected<std::unique_ptr<HevcFileWriter>, QString> HevcFileWriter::create(const FilePath& path, QSize pixels,
                                                                               qint64 bitRate) {
  const VideoTrackFormat hevc{
      .encoderName = "libx265",
      .size = pixels,
      // Timestamps count milliseconds.
      .timeBase = {1, 1000},
      .frameRate = {10, 1},
      .bitRate = bitRate,
      .keyframeInterval = 50,
      .maxBFrames = 0,
      // Real-time capture: no look-ahead to wait for and no reordered frames.
      .encoderOptions = {{"preset", "ultrafast"},
                         {"tune", "zerolatency"},
                         {"x265-params", "bframes=0:keyint=50:log-level=error"}},
      .codecTag = MKTAG('h', 'e', 'v', '1'),
      .fragmented = true,
      .scaling = SWS_BILINEAR,
  };
  auto file = Mp4VideoWriter::create(path, hevc);
  if (!file) return std::unexpected(file.error());
  return std::unique_ptr<HevcFileWriter>(new HevcFileWriter(std::move(*file)));
}

std::expected<void, QString> HevcFileWriter::write(const uchar* bgra, int stride, QSize size, qint64 micros) {
  const uint8_t* const planes[] = {bgra};
  const int strides[] = {stride};
  return file_->write({.planes = planes, .strides = strides, .size = size, .pixelFormat = AV_PIX_FMT_BGRA},
                      micros / 1000);
}

}  // namespace minutari::app
