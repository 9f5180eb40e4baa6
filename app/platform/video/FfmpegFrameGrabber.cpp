#include "app/platform/video/FfmpegFrameGrabber.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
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

std::unique_ptr<FfmpegFrameGrabber> FfmpegFrameGrabber::open(const QString& path) {
  std::unique_ptr<FfmpegFrameGrabber> grabber(new FfmpegFrameGrabber());
  if (!grabber->openFile(path)) return nullptr;
  return grabber;
}

FfmpegFrameGrabber::~FfmpegFrameGrabber() {
  sws_freeContext(scaler_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&decoder_);
  avformat_close_input(&format_);
}

bool FfmpegFrameGrabber::openFile(const QString& path) {
  if (avformat_open_input(&format_, path.toUtf8().constData(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(format_, nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream_ < 0 || codec == nullptr) return false;
  const AVStream* stream = format_->streams[stream_];
  decoder_ = avcodec_alloc_context3(codec);
  if (decoder_ == nullptr || avcodec_parameters_to_context(decoder_, stream->codecpar) < 0) return false;
  // Callers decode on several threads at once, one grabber each.
  decoder_->thread_count = 1;
  if (avcodec_open2(decoder_, codec, nullptr) < 0) return false;
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (packet_ == nullptr || frame_ == nullptr) return false;

  if (stream->duration != AV_NOPTS_VALUE) {
    duration_ = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  } else if (format_->duration != AV_NOPTS_VALUE) {
    duration_ = static_cast<double>(format_->duration) / AV_TIME_BASE;
  }
  size_t size = 0;
  if (const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
      matrix != nullptr && size >= sizeof display_) {
    std::memcpy(display_.data(), matrix, sizeof display_);
  }
  return true;
}

double FfmpegFrameGrabber::secondsOf(const AVFrame* frame) const {
  const AVStream* stream = format_->streams[stream_];
  int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  if (stream->start_time != AV_NOPTS_VALUE) pts -= stream->start_time;
  return static_cast<double>(pts) * av_q2d(stream->time_base);
}

AVFrame* FfmpegFrameGrabber::nextFrame() {
  while (true) {
    const int received = avcodec_receive_frame(decoder_, frame_);
    if (received >= 0) return frame_;
    if (received != AVERROR(EAGAIN)) return nullptr;
    const int read = av_read_frame(format_, packet_);
    if (read < 0) {
      if (avcodec_send_packet(decoder_, nullptr) < 0) return nullptr;
      continue;
    }
    const bool ours = packet_->stream_index == stream_;
    const int sent = ours ? avcodec_send_packet(decoder_, packet_) : 0;
    av_packet_unref(packet_);
    if (sent < 0 && sent != AVERROR_INVALIDDATA) return nullptr;
  }
}

std::optional<QImage> FfmpegFrameGrabber::frameAt(double seconds) {
  const AVStream* stream = format_->streams[stream_];
  int64_t target = std::llround(seconds / av_q2d(stream->time_base));
  if (stream->start_time != AV_NOPTS_VALUE) target += stream->start_time;
  if (av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0) return std::nullopt;
  avcodec_flush_buffers(decoder_);
  while (AVFrame* frame = nextFrame()) {
    const double at = secondsOf(frame);
    if (at < seconds - tolerance) continue;
    if (at > seconds + tolerance) break;
    QImage picture = upright(frame);
    av_frame_unref(frame_);
    if (picture.isNull()) return std::nullopt;
    return picture;
  }
  av_frame_unref(frame_);
  return std::nullopt;
}

QImage FfmpegFrameGrabber::upright(const AVFrame* frame) {
  const Orientation orientation = orientationOf(display_);
  const bool quarterTurn = orientation.clockwiseDegrees % 180 != 0;
  const double shownWidth = quarterTurn ? frame->height : frame->width;
  const double shownHeight = quarterTurn ? frame->width : frame->height;
  const double scale = std::min({1.0, maxWidth / shownWidth, maxHeight / shownHeight});
  const int width = std::max(1, static_cast<int>(std::lround(frame->width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(frame->height * scale)));

  scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 width, height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) return {};
  QImage picture(width, height, QImage::Format_RGBA8888);
  if (picture.isNull()) return {};
  uint8_t* const planes[4] = {picture.bits(), nullptr, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(picture.bytesPerLine()), 0, 0, 0};
  if (sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes, strides) != height) return {};

  if (orientation.clockwiseDegrees != 0) {
    picture = picture.transformed(QTransform().rotate(orientation.clockwiseDegrees));
  }
  if (orientation.flipHorizontally || orientation.flipVertically) {
    picture = picture.mirrored(orientation.flipHorizontally, orientation.flipVertically);
  }
  return picture.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace minutari::app
