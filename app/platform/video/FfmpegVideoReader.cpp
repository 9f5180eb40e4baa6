#include "app/platform/video/FfmpegVideoReader.h"

#include "app/platform/video/FfmpegError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <array>

namespace minutari::app {

namespace {

QString avError(const char* call, int code) {
  return ffmpegFailure(QStringLiteral("%1 failed").arg(QLatin1StringView(call)), code);
}

AVPixelFormat pixelFormatOf(QImage::Format format) {
  switch (format) {
    case QImage::Format_RGB32:
      return AV_PIX_FMT_RGB32;
    case QImage::Format_RGBA8888:
      return AV_PIX_FMT_RGBA;
    default:
      return AV_PIX_FMT_NONE;
  }
}

}  // namespace

std::expected<std::unique_ptr<FfmpegVideoReader>, QString> FfmpegVideoReader::open(const FilePath& path) {
  std::unique_ptr<FfmpegVideoReader> reader(new FfmpegVideoReader);
  if (const int code = avformat_open_input(&reader->format_, path.bytes().constData(), nullptr, nullptr); code < 0)
    return std::unexpected(avError("avformat_open_input", code));
  if (const int code = avformat_find_stream_info(reader->format_, nullptr); code < 0)
    return std::unexpected(avError("avformat_find_stream_info", code));
  const AVCodec* codec = nullptr;
  reader->stream_ = av_find_best_stream(reader->format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (reader->stream_ == AVERROR_STREAM_NOT_FOUND) return std::unique_ptr<FfmpegVideoReader>();
  if (reader->stream_ < 0) return std::unexpected(avError("av_find_best_stream", reader->stream_));
  const AVStream* stream = reader->format_->streams[reader->stream_];
  reader->decoder_ = avcodec_alloc_context3(codec);
  if (reader->decoder_ == nullptr) return std::unexpected(QStringLiteral("avcodec_alloc_context3 failed"));
  if (const int code = avcodec_parameters_to_context(reader->decoder_, stream->codecpar); code < 0)
    return std::unexpected(avError("avcodec_parameters_to_context", code));
  // Several readers may decode at once, one a thread.
  reader->decoder_->thread_count = 1;
  if (const int code = avcodec_open2(reader->decoder_, codec, nullptr); code < 0)
    return std::unexpected(avError("avcodec_open2", code));
  reader->packet_ = av_packet_alloc();
  reader->frame_ = av_frame_alloc();
  if (reader->packet_ == nullptr || reader->frame_ == nullptr) return std::unexpected(QStringLiteral("out of memory"));
  if (stream->duration != AV_NOPTS_VALUE) {
    reader->durationSecs_ = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
  } else if (reader->format_->duration != AV_NOPTS_VALUE) {
    reader->durationSecs_ = static_cast<double>(reader->format_->duration) / AV_TIME_BASE;
  }
  return reader;
}

FfmpegVideoReader::~FfmpegVideoReader() {
  sws_freeContext(scaler_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&decoder_);
  avformat_close_input(&format_);
}

const AVStream& FfmpegVideoReader::stream() const { return *format_->streams[stream_]; }

bool FfmpegVideoReader::seekBackTo(int64_t pts) {
  if (av_seek_frame(format_, stream_, pts, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(decoder_);
  return true;
}

const AVFrame* FfmpegVideoReader::nextFrame() {
  while (true) {
    const int received = avcodec_receive_frame(decoder_, frame_);
    if (received == 0) return frame_;
    if (received != AVERROR(EAGAIN)) return nullptr;
    if (av_read_frame(format_, packet_) < 0) {
      if (avcodec_send_packet(decoder_, nullptr) < 0) return nullptr;
      continue;
    }
    const int sent = packet_->stream_index == stream_ ? avcodec_send_packet(decoder_, packet_) : 0;
    av_packet_unref(packet_);
    if (sent < 0 && sent != AVERROR_INVALIDDATA) return nullptr;
  }
}

QImage FfmpegVideoReader::picture(const AVFrame& frame, QSize size, QImage::Format format) {
  const AVPixelFormat target = pixelFormatOf(format);
  if (target == AV_PIX_FMT_NONE) return {};
  scaler_ = sws_getCachedContext(scaler_, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                 size.width(), size.height(), target, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) return {};
  // swscale's vector converters write rows in whole blocks of 16 pixels, past the end of a row of another
  // width and so past the end of the last one: rows are drawn that much wider, and the margin cut off.
  constexpr int block = 16;
  QImage image((size.width() + block - 1) / block * block, size.height(), format);
  if (image.isNull()) return {};
  const std::array<uint8_t*, 4> planes{image.bits(), nullptr, nullptr, nullptr};
  const std::array<int, 4> strides{static_cast<int>(image.bytesPerLine()), 0, 0, 0};
  if (sws_scale(scaler_, frame.data, frame.linesize, 0, frame.height, planes.data(), strides.data()) != size.height())
    return {};
  return image.width() == size.width() ? image : image.copy(0, 0, size.width(), size.height());
}

}  // namespace minutari::app
