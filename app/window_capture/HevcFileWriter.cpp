#include "app/window_capture/HevcFileWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <array>

namespace minutari::app {

namespace {

// Timestamps count milliseconds.
constexpr AVRational timeBase{1, 1000};

QString failure(const char* what, int code) {
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  av_strerror(code, text.data(), text.size());
  return QStringLiteral("%1: %2").arg(QLatin1StringView(what), QString::fromUtf8(text.data()));
}

}  // namespace

std::expected<std::unique_ptr<HevcFileWriter>, QString> HevcFileWriter::create(const QString& path, QSize pixels,
                                                                               qint64 bitRate) {
  std::unique_ptr<HevcFileWriter> writer(new HevcFileWriter);
  if (auto opened = writer->open(path, pixels, bitRate); !opened) return std::unexpected(opened.error());
  return writer;
}

std::expected<void, QString> HevcFileWriter::open(const QString& path, QSize pixels, qint64 bitRate) {
  const QByteArray file = path.toUtf8();
  int code = avformat_alloc_output_context2(&format_, nullptr, "mp4", file.constData());
  if (code < 0) return std::unexpected(failure("create mp4", code));
  const AVCodec* codec = avcodec_find_encoder_by_name("libx265");
  if (codec == nullptr) return std::unexpected(QStringLiteral("no libx265 encoder"));
  encoder_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (encoder_ == nullptr || frame_ == nullptr || packet_ == nullptr) return std::unexpected(QStringLiteral("out of memory"));
  encoder_->width = pixels.width();
  encoder_->height = pixels.height();
  encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder_->time_base = timeBase;
  encoder_->framerate = {10, 1};
  encoder_->bit_rate = bitRate;
  encoder_->gop_size = 50;
  encoder_->max_b_frames = 0;
  encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Real-time capture: no look-ahead to wait for and no reordered frames.
  av_opt_set(encoder_->priv_data, "preset", "ultrafast", 0);
  av_opt_set(encoder_->priv_data, "tune", "zerolatency", 0);
  av_opt_set(encoder_->priv_data, "x265-params", "bframes=0:keyint=50:log-level=error", 0);
  code = avcodec_open2(encoder_, codec, nullptr);
  if (code < 0) return std::unexpected(failure("open HEVC encoder", code));

  AVStream* stream = avformat_new_stream(format_, nullptr);
  if (stream == nullptr) return std::unexpected(QStringLiteral("out of memory"));
  code = avcodec_parameters_from_context(stream->codecpar, encoder_);
  if (code < 0) return std::unexpected(failure("video track", code));
  stream->codecpar->codec_tag = MKTAG('h', 'e', 'v', '1');
  stream->time_base = timeBase;

  code = avio_open(&format_->pb, file.constData(), AVIO_FLAG_WRITE);
  if (code < 0) return std::unexpected(failure("open file", code));
  code = avformat_write_header(format_, nullptr);
  if (code < 0) return std::unexpected(failure("write header", code));

  frame_->format = encoder_->pix_fmt;
  frame_->width = pixels.width();
  frame_->height = pixels.height();
  code = av_frame_get_buffer(frame_, 0);
  if (code < 0) return std::unexpected(failure("picture buffer", code));
  return {};
}

HevcFileWriter::~HevcFileWriter() {
  sws_freeContext(scaler_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
  if (format_ != nullptr) {
    if (format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
}

std::expected<void, QString> HevcFileWriter::write(const uchar* bgra, int stride, QSize size, qint64 micros) {
  scaler_ = sws_getCachedContext(scaler_, size.width(), size.height(), AV_PIX_FMT_BGRA, encoder_->width,
                                 encoder_->height, encoder_->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) return std::unexpected(QStringLiteral("cannot scale %1x%2").arg(size.width()).arg(size.height()));
  int code = av_frame_make_writable(frame_);
  if (code < 0) return std::unexpected(failure("picture buffer", code));
  const uint8_t* source[] = {bgra};
  const int strides[] = {stride};
  sws_scale(scaler_, source, strides, 0, size.height(), frame_->data, frame_->linesize);
  frame_->pts = micros / 1000;
  auto drained = drain(frame_);
  if (drained) ++frames_;
  return drained;
}

std::expected<void, QString> HevcFileWriter::drain(const AVFrame* frame) {
  int code = avcodec_send_frame(encoder_, frame);
  if (code < 0) return std::unexpected(failure("encode", code));
  while ((code = avcodec_receive_packet(encoder_, packet_)) >= 0) {
    av_packet_rescale_ts(packet_, encoder_->time_base, format_->streams[0]->time_base);
    packet_->stream_index = 0;
    code = av_interleaved_write_frame(format_, packet_);
    if (code < 0) return std::unexpected(failure("write frame", code));
  }
  if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) return std::unexpected(failure("encode", code));
  return {};
}

std::expected<void, QString> HevcFileWriter::finish() {
  if (auto drained = drain(nullptr); !drained) return drained;
  const int code = av_write_trailer(format_);
  if (code < 0) return std::unexpected(failure("write index", code));
  avio_closep(&format_->pb);
  return {};
}

}  // namespace minutari::app
