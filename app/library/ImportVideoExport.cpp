#include "app/library/ImportVideoExport.h"

#include "app/library/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace minutari::app {

namespace {

int evenAtLeastTwo(double pixels) { return std::max(2, static_cast<int>(std::lround(pixels)) & ~1); }

// The H.264 encoder, the MP4 muxer and the scaler that feeds them, for one export.
class H264Mp4Output {
 public:
  H264Mp4Output() = default;
  ~H264Mp4Output() {
    sws_freeContext(scaler_);
    av_frame_free(&picture_);
    av_packet_free(&packet_);
    avcodec_free_context(&encoder_);
    if (format_ != nullptr) {
      if (format_->pb != nullptr) avio_closep(&format_->pb);
      avformat_free_context(format_);
    }
  }
  H264Mp4Output(const H264Mp4Output&) = delete;
  H264Mp4Output& operator=(const H264Mp4Output&) = delete;

  bool open(const QString& path, const AVStream& source, const AVCodecContext& decoder) {
    const QByteArray file = path.toUtf8();
    if (avformat_alloc_output_context2(&format_, nullptr, "mp4", file.constData()) < 0) return false;
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    encoder_ = codec == nullptr ? nullptr : avcodec_alloc_context3(codec);
    picture_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (encoder_ == nullptr || picture_ == nullptr || packet_ == nullptr) return false;
    const QSize size = fittedVideoSize({decoder.width, decoder.height});
    encoder_->width = size.width();
    encoder_->height = size.height();
    encoder_->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder_->time_base = source.time_base;
    encoder_->framerate = av_guess_frame_rate(nullptr, const_cast<AVStream*>(&source), nullptr);
    encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(encoder_->priv_data, "preset", "veryfast", 0);
    if (avcodec_open2(encoder_, codec, nullptr) < 0) return false;

    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, encoder_) < 0) return false;
    stream->time_base = encoder_->time_base;
    if (!copyRotation(source, *stream)) return false;

    picture_->format = encoder_->pix_fmt;
    picture_->width = encoder_->width;
    picture_->height = encoder_->height;
    if (av_frame_get_buffer(picture_, 0) < 0) return false;
    if (avio_open(&format_->pb, file.constData(), AVIO_FLAG_WRITE) < 0) return false;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int written = avformat_write_header(format_, &options);
    av_dict_free(&options);
    return written >= 0;
  }

  std::expected<void, QString> write(const AVFrame& frame, const QString& failure) {
    scaler_ = sws_getCachedContext(scaler_, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                   encoder_->width, encoder_->height, encoder_->pix_fmt, SWS_BICUBIC, nullptr,
                                   nullptr, nullptr);
    if (scaler_ == nullptr || av_frame_make_writable(picture_) < 0) return std::unexpected(failure);
    sws_scale(scaler_, frame.data, frame.linesize, 0, frame.height, picture_->data, picture_->linesize);
    // The timeline starts at 0; a picture that does not advance the clock is nudged one tick on.
    int64_t time = frame.best_effort_timestamp == AV_NOPTS_VALUE ? lastTime_ + 1 : frame.best_effort_timestamp;
    if (firstTime_ == AV_NOPTS_VALUE) firstTime_ = time;
    time = std::max(time - firstTime_, lastTime_ + 1);
    lastTime_ = time;
    picture_->pts = time;
    return drain(picture_, failure);
  }

  std::expected<void, QString> finish(const QString& failure) {
    if (auto drained = drain(nullptr, failure); !drained) return drained;
    if (av_write_trailer(format_) < 0 || avio_closep(&format_->pb) < 0) return std::unexpected(failure);
    return {};
  }

 private:
  static bool copyRotation(const AVStream& source, AVStream& target) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(&source, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix == nullptr) return true;
    uint8_t* copy = av_stream_new_side_data(&target, AV_PKT_DATA_DISPLAYMATRIX, size);
    if (copy == nullptr) return false;
    std::memcpy(copy, matrix, size);
    return true;
  }

  std::expected<void, QString> drain(const AVFrame* frame, const QString& failure) {
    if (avcodec_send_frame(encoder_, frame) < 0) return std::unexpected(failure);
    int code = 0;
    while ((code = avcodec_receive_packet(encoder_, packet_)) >= 0) {
      av_packet_rescale_ts(packet_, encoder_->time_base, format_->streams[0]->time_base);
      packet_->stream_index = 0;
      if (av_interleaved_write_frame(format_, packet_) < 0) return std::unexpected(failure);
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) return std::unexpected(failure);
    return {};
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  int64_t firstTime_ = AV_NOPTS_VALUE;
  int64_t lastTime_ = -1;
};

}  // namespace

QSize fittedVideoSize(QSize source) {
  const double scale = std::min({1.0, double(maxImportVideoSize.width()) / source.width(),
                                 double(maxImportVideoSize.height()) / source.height()});
  return {evenAtLeastTwo(source.width() * scale), evenAtLeastTwo(source.height() * scale)};
}

std::expected<void, QString> exportVideoOnlyH264(const QString& sourcePath, int stream, const QString& mp4Path) {
  const QString failed = QStringLiteral("Video export failed.");
  auto input = MediaInput::open(sourcePath);
  if (!input) return std::unexpected(input.error());
  if (!(*input)->openDecoder(stream)) return std::unexpected(QStringLiteral("Could not build the video track."));
  H264Mp4Output output;
  if (!output.open(mp4Path, *(*input)->stream(stream), *(*input)->decoder())) {
    return std::unexpected(QStringLiteral("Could not create a video exporter."));
  }
  auto decoded = (*input)->decode([&](AVFrame& frame) { return output.write(frame, failed); }, failed);
  if (!decoded) return decoded;
  return output.finish(failed);
}

}  // namespace minutari::app
