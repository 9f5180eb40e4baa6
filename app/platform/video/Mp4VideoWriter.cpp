#include "app/platform/video/Mp4VideoWriter.h"

#include "app/platform/video/FfmpegError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace minutari::app {

namespace {

QString failure(const char* what, int code) { return ffmpegFailure(QLatin1StringView(what).toString(), code); }

}  // namespace

std::expected<std::unique_ptr<Mp4VideoWriter>, QString> Mp4VideoWriter::create(const FilePath& path,
                                                                               const VideoTrackFormat& format) {
  std::unique_ptr<Mp4VideoWriter> writer(new Mp4VideoWriter);
  if (auto opened = writer->open(path, format); !opened) return std::unexpected(opened.error());
  return writer;
}

std::expected<void, QString> Mp4VideoWriter::open(const FilePath& path, const VideoTrackFormat& track) {
  const QByteArray& file = path.bytes();
  path_ = file;
  fragmented_ = track.fragmented;
  int code = avformat_alloc_output_context2(&format_, nullptr, "mp4", file.constData());
  if (code < 0) return std::unexpected(failure("create mp4", code));
  const AVCodec* codec = avcodec_find_encoder_by_name(track.encoderName.constData());
  if (codec == nullptr) return std::unexpected(QStringLiteral("no %1 encoder").arg(QString::fromUtf8(track.encoderName)));
  encoder_ = avcodec_alloc_context3(codec);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (encoder_ == nullptr || frame_ == nullptr || packet_ == nullptr) return std::unexpected(QStringLiteral("out of memory"));
  encoder_->width = track.size.width();
  encoder_->height = track.size.height();
  encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder_->time_base = track.timeBase;
  encoder_->framerate = track.frameRate;
  if (track.bitRate) encoder_->bit_rate = *track.bitRate;
  if (track.keyframeInterval) encoder_->gop_size = *track.keyframeInterval;
  if (track.maxBFrames) encoder_->max_b_frames = *track.maxBFrames;
  encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  for (const auto& [name, value] : track.encoderOptions) {
    av_opt_set(encoder_->priv_data, name.constData(), value.constData(), 0);
  }
  code = avcodec_open2(encoder_, codec, nullptr);
  if (code < 0) return std::unexpected(failure("open encoder", code));

  AVStream* stream = avformat_new_stream(format_, nullptr);
  if (stream == nullptr) return std::unexpected(QStringLiteral("out of memory"));
  code = avcodec_parameters_from_context(stream->codecpar, encoder_);
  if (code < 0) return std::unexpected(failure("video track", code));
  if (track.codecTag != 0) stream->codecpar->codec_tag = track.codecTag;
  stream->time_base = encoder_->time_base;
  if (!track.displayMatrix.isEmpty()) {
    uint8_t* matrix = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, track.displayMatrix.size());
    if (matrix == nullptr) return std::unexpected(QStringLiteral("out of memory"));
    std::memcpy(matrix, track.displayMatrix.constData(), track.displayMatrix.size());
  }

  frame_->format = encoder_->pix_fmt;
  frame_->width = encoder_->width;
  frame_->height = encoder_->height;
  code = av_frame_get_buffer(frame_, 0);
  if (code < 0) return std::unexpected(failure("picture buffer", code));

  code = avio_open(&format_->pb, file.constData(), AVIO_FLAG_WRITE);
  if (code < 0) return std::unexpected(failure("open file", code));
  AVDictionary* options = nullptr;
  if (track.indexFirst) av_dict_set(&options, "movflags", "+faststart", 0);
  if (track.fragmented) {
    av_dict_set(&options, "movflags", "+frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set(&options, "frag_duration", "1000000", 0);
    format_->flush_packets = 1;
  }
  code = avformat_write_header(format_, &options);
  av_dict_free(&options);
  if (code < 0) return std::unexpected(failure("write header", code));
  if (fragmented_) {
    avio_flush(format_->pb);
    if (format_->pb->error < 0) return std::unexpected(failure("write header", format_->pb->error));
    headerEnd_ = wholeEnd_ = avio_tell(format_->pb);
  }
  scaling_ = track.scaling;
  return {};
}

Mp4VideoWriter::~Mp4VideoWriter() {
  sws_freeContext(scaler_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&encoder_);
  if (format_ != nullptr) {
    if (format_->pb != nullptr) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
}

std::expected<void, QString> Mp4VideoWriter::write(const Picture& picture, int64_t pts) {
  if (failure_) return std::unexpected(*failure_);
  scaler_ = sws_getCachedContext(scaler_, picture.size.width(), picture.size.height(), picture.pixelFormat,
                                 encoder_->width, encoder_->height, encoder_->pix_fmt, scaling_, nullptr, nullptr,
                                 nullptr);
  if (scaler_ == nullptr) {
    return std::unexpected(QStringLiteral("cannot scale %1x%2").arg(picture.size.width()).arg(picture.size.height()));
  }
  const int code = av_frame_make_writable(frame_);
  if (code < 0) return std::unexpected(failure("picture buffer", code));
  sws_scale(scaler_, picture.planes, picture.strides, 0, picture.size.height(), frame_->data, frame_->linesize);
  frame_->pts = pts;
  auto drained = drain(frame_);
  if (drained) ++frames_;
  return drained;
}

std::expected<void, QString> Mp4VideoWriter::drain(const AVFrame* frame) {
  int code = avcodec_send_frame(encoder_, frame);
  if (code < 0) return std::unexpected(failure("encode", code));
  while ((code = avcodec_receive_packet(encoder_, packet_)) >= 0) {
    av_packet_rescale_ts(packet_, encoder_->time_base, format_->streams[0]->time_base);
    packet_->stream_index = 0;
    code = av_interleaved_write_frame(format_, packet_);
    if (code < 0) return std::unexpected(abandon(failure("write frame", code)));
    noteWholeEnd();
  }
  if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) return std::unexpected(failure("encode", code));
  return {};
}

std::expected<void, QString> Mp4VideoWriter::finish() {
  if (failure_) return std::unexpected(*failure_);
  if (auto drained = drain(nullptr); !drained) return drained;
  int code = av_write_trailer(format_);
  if (code < 0) return std::unexpected(abandon(failure("write index", code)));
  code = avio_closep(&format_->pb);
  if (code < 0) return std::unexpected(abandon(failure("close file", code)));
  finished_ = true;
  return {};
}

bool Mp4VideoWriter::playable() const { return finished_ ? frames_ > 0 : fragmented_ && wholeEnd_ > headerEnd_; }

// The muxer flushes each packet it is given, so once one is accepted the file on disk ends where the
// muxer stands: after the header, or after the last fragment it wrote out.
void Mp4VideoWriter::noteWholeEnd() {
  if (fragmented_) wholeEnd_ = avio_tell(format_->pb);
}

QString Mp4VideoWriter::abandon(QString failure) {
  // Closed before the cut, so that nothing the muxer still buffers reaches the file after it.
  avio_closep(&format_->pb);
  if (fragmented_ && ::truncate(path_.constData(), wholeEnd_) != 0) {
    failure += QStringLiteral("; its last fragment stays cut short: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
  }
  failure_ = failure;
  return failure;
}

}  // namespace minutari::app
