#include "app/detail/VideoFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <array>
#include <cmath>

namespace minutari::app {

namespace {

// Decoding forward is cheaper than a seek for a jump shorter than this.
constexpr double forwardDecodeLimitSecs = 2.0;

QString avError(const char* call, int code) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(code, text.data(), text.size());
  return QStringLiteral("%1 failed: %2").arg(QLatin1StringView(call), QString::fromUtf8(text.data()));
}

}  // namespace

std::expected<std::unique_ptr<VideoFile>, QString> VideoFile::open(const QString& path) {
  std::unique_ptr<VideoFile> file(new VideoFile);
  if (const int code = avformat_open_input(&file->format_, path.toUtf8().constData(), nullptr, nullptr); code < 0)
    return std::unexpected(avError("avformat_open_input", code));
  if (const int code = avformat_find_stream_info(file->format_, nullptr); code < 0)
    return std::unexpected(avError("avformat_find_stream_info", code));
  const AVCodec* decoder = nullptr;
  file->stream_ = av_find_best_stream(file->format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (file->stream_ == AVERROR_STREAM_NOT_FOUND) return std::unique_ptr<VideoFile>();
  if (file->stream_ < 0) return std::unexpected(avError("av_find_best_stream", file->stream_));
  const AVStream* stream = file->format_->streams[file->stream_];
  file->codec_ = avcodec_alloc_context3(decoder);
  if (file->codec_ == nullptr) return std::unexpected(QStringLiteral("avcodec_alloc_context3 failed"));
  if (const int code = avcodec_parameters_to_context(file->codec_, stream->codecpar); code < 0)
    return std::unexpected(avError("avcodec_parameters_to_context", code));
  if (const int code = avcodec_open2(file->codec_, decoder, nullptr); code < 0)
    return std::unexpected(avError("avcodec_open2", code));
  file->packet_ = av_packet_alloc();
  file->decoded_ = av_frame_alloc();
  if (file->packet_ == nullptr || file->decoded_ == nullptr) return std::unexpected(QStringLiteral("out of memory"));
  file->timeBase_ = av_q2d(stream->time_base);
  if (stream->duration != AV_NOPTS_VALUE) {
    file->durationSecs_ = static_cast<double>(stream->duration) * file->timeBase_;
  } else if (file->format_->duration != AV_NOPTS_VALUE) {
    file->durationSecs_ = static_cast<double>(file->format_->duration) / AV_TIME_BASE;
  }
  return file;
}

VideoFile::~VideoFile() {
  sws_freeContext(scaler_);
  av_frame_free(&decoded_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
}

const VideoFile::Frame& VideoFile::frameAt(double secs) {
  const int64_t target = ptsAt(secs);
  const bool behind = !current_.image.isNull() && target < current_.pts;
  const bool farAhead = upcoming_ && target > upcoming_->pts + ptsAt(forwardDecodeLimitSecs);
  if (behind || farAhead) seekTo(target);
  if (current_.image.isNull() && !ended_) {
    if (auto first = decodeNext()) current_ = std::move(*first);
  }
  while (!ended_) {
    if (!upcoming_) upcoming_ = decodeNext();
    if (!upcoming_ || upcoming_->pts > target) break;
    current_ = std::move(*upcoming_);
    upcoming_.reset();
  }
  return current_;
}

int64_t VideoFile::ptsAt(double secs) const {
  constexpr double roundingSlack = 1e-6;
  return static_cast<int64_t>(std::floor(secs / timeBase_ + roundingSlack));
}

void VideoFile::seekTo(int64_t pts) {
  av_seek_frame(format_, stream_, pts, AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(codec_);
  current_ = {};
  upcoming_.reset();
  ended_ = false;
}

std::optional<VideoFile::Frame> VideoFile::decodeNext() {
  while (true) {
    const int received = avcodec_receive_frame(codec_, decoded_);
    if (received == 0) {
      const int64_t pts = decoded_->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : decoded_->best_effort_timestamp;
      Frame frame{convert(decoded_), pts};
      av_frame_unref(decoded_);
      if (frame.image.isNull()) break;
      return frame;
    }
    if (received != AVERROR(EAGAIN)) break;
    const int read = av_read_frame(format_, packet_);
    if (read < 0) {
      // At the end the decoder still holds frames: drain it.
      if (avcodec_send_packet(codec_, nullptr) < 0) break;
      continue;
    }
    if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
  }
  ended_ = true;
  return std::nullopt;
}

QImage VideoFile::convert(const AVFrame* frame) {
  scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 frame->width, frame->height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
  if (scaler_ == nullptr) return {};
  QImage image(frame->width, frame->height, QImage::Format_RGB32);
  std::array<uint8_t*, 4> planes{image.bits(), nullptr, nullptr, nullptr};
  std::array<int, 4> strides{static_cast<int>(image.bytesPerLine()), 0, 0, 0};
  sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, planes.data(), strides.data());
  return image;
}

}  // namespace minutari::app
