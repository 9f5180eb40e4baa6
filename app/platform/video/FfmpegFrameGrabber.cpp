#include "app/platform/video/FfmpegFrameGrabber.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace minutari::app {
namespace {

constexpr double maxWidth = 1600;
constexpr double maxHeight = 1000;
constexpr double tolerance = 1.0;

// How a display matrix turns decoded pictures upright, the way FFmpeg's own player does it: quarter turns
// with the flips a mirrored matrix carries; other angles are left as they are.
struct Orientation {
  int clockwiseDegrees = 0;
  bool flipHorizontally = false;
  bool flipVertically = false;
};

Orientation orientationOf(const std::array<int32_t, 9>& matrix) {
  double theta = -std::round(av_display_rotation_get(matrix.data()));
  theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
  const auto near = [theta](double angle) { return std::fabs(theta - angle) < 1.0; };
  if (near(90)) return matrix[3] > 0 ? Orientation{270, false, true} : Orientation{90, false, false};
  if (near(180)) return {0, matrix[0] < 0, matrix[4] < 0};
  if (near(270)) return matrix[3] < 0 ? Orientation{90, false, true} : Orientation{270, false, false};
  return {0, false, matrix[4] < 0};
}

}  // namespace

std::unique_ptr<FfmpegFrameGrabber> FfmpegFrameGrabber::open(const FilePath& path) {
  auto reader = FfmpegVideoReader::open(path);
  if (!reader || !*reader) return nullptr;
  return std::unique_ptr<FfmpegFrameGrabber>(new FfmpegFrameGrabber(std::move(*reader)));
}

FfmpegFrameGrabber::FfmpegFrameGrabber(std::unique_ptr<FfmpegVideoReader> reader) : reader_(std::move(reader)) {
  size_t size = 0;
  if (const uint8_t* matrix = av_stream_get_side_data(&reader_->stream(), AV_PKT_DATA_DISPLAYMATRIX, &size);
      matrix != nullptr && size >= sizeof display_) {
    std::memcpy(display_.data(), matrix, sizeof display_);
  }
}

double FfmpegFrameGrabber::secondsOf(const AVFrame& frame) const {
  const AVStream& stream = reader_->stream();
  int64_t pts = frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
  if (stream.start_time != AV_NOPTS_VALUE) pts -= stream.start_time;
  return static_cast<double>(pts) * av_q2d(stream.time_base);
}

std::optional<QImage> FfmpegFrameGrabber::frameAt(double seconds) {
  const AVStream& stream = reader_->stream();
  int64_t target = std::llround(seconds / av_q2d(stream.time_base));
  if (stream.start_time != AV_NOPTS_VALUE) target += stream.start_time;
  if (!reader_->seekBackTo(target)) return std::nullopt;
  while (const AVFrame* frame = reader_->nextFrame()) {
    const double at = secondsOf(*frame);
    if (at < seconds - tolerance) continue;
    if (at > seconds + tolerance) break;
    QImage picture = upright(*frame);
    if (picture.isNull()) return std::nullopt;
    return picture;
  }
  return std::nullopt;
}

QImage FfmpegFrameGrabber::upright(const AVFrame& frame) {
  const Orientation orientation = orientationOf(display_);
  const bool quarterTurn = orientation.clockwiseDegrees % 180 != 0;
  const double shownWidth = quarterTurn ? frame.height : frame.width;
  const double shownHeight = quarterTurn ? frame.width : frame.height;
  const double scale = std::min({1.0, maxWidth / shownWidth, maxHeight / shownHeight});
  const int width = std::max(1, static_cast<int>(std::lround(frame.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(frame.height * scale)));
  QImage picture = reader_->picture(frame, {width, height}, QImage::Format_RGBA8888);
  if (picture.isNull()) return {};

  if (orientation.clockwiseDegrees != 0) {
    picture = picture.transformed(QTransform().rotate(orientation.clockwiseDegrees));
  }
  if (orientation.flipHorizontally || orientation.flipVertically) {
    picture = picture.mirrored(orientation.flipHorizontally, orientation.flipVertically);
  }
  return picture.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace minutari::app
