#include "app/platform/video/MediaInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <limits>

namespace minutari::app {

std::expected<std::unique_ptr<MediaInput>, QString> MediaInput::open(const QString& path) {
  const QString unreadable = QStringLiteral("The file could not be read as audio or video.");
  std::unique_ptr<MediaInput> input(new MediaInput);
  if (avformat_open_input(&input->format_, path.toUtf8().constData(), nullptr, nullptr) < 0) {
    return std::unexpected(unreadable);
  }
  if (avformat_find_stream_info(input->format_, nullptr) < 0) return std::unexpected(unreadable);
  input->packet_ = av_packet_alloc();
  input->frame_ = av_frame_alloc();
  if (input->packet_ == nullptr || input->frame_ == nullptr) return std::unexpected(unreadable);
  return input;
}

MediaInput::~MediaInput() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&decoder_);
  avformat_close_input(&format_);
}

int MediaInput::firstStream(AVMediaType type) const {
  for (unsigned index = 0; index < format_->nb_streams; ++index) {
    const AVStream* candidate = format_->streams[index];
    if (candidate->codecpar->codec_type != type) continue;
    if ((candidate->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0) continue;
    return static_cast<int>(index);
  }
  return -1;
}

AVStream* MediaInput::stream(int index) const { return format_->streams[index]; }

double MediaInput::durationSeconds() const {
  if (format_->duration == AV_NOPTS_VALUE) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(format_->duration) / AV_TIME_BASE;
}

bool MediaInput::openDecoder(int stream) {
  const AVCodecParameters* parameters = format_->streams[stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (codec == nullptr) return false;
  decoder_ = avcodec_alloc_context3(codec);
  if (decoder_ == nullptr || avcodec_parameters_to_context(decoder_, parameters) < 0) return false;
  decoder_->pkt_timebase = format_->streams[stream]->time_base;
  if (avcodec_open2(decoder_, codec, nullptr) < 0) return false;
  // Only the decoded stream's packets are wanted; the demuxer can skip the others.
  for (unsigned index = 0; index < format_->nb_streams; ++index) {
    if (static_cast<int>(index) != stream) format_->streams[index]->discard = AVDISCARD_ALL;
  }
  decodedStream_ = stream;
  return true;
}

std::expected<void, QString> MediaInput::decode(const FrameSink& take, const QString& failure) {
  int code = 0;
  while ((code = av_read_frame(format_, packet_)) >= 0) {
    if (packet_->stream_index != decodedStream_) {
      av_packet_unref(packet_);
      continue;
    }
    code = avcodec_send_packet(decoder_, packet_);
    av_packet_unref(packet_);
    if (code < 0 && code != AVERROR_INVALIDDATA) return std::unexpected(failure);
    if (auto drained = drainDecoder(take, failure); !drained) return drained;
  }
  if (code != AVERROR_EOF) return std::unexpected(failure);
  if (avcodec_send_packet(decoder_, nullptr) < 0) return std::unexpected(failure);
  return drainDecoder(take, failure);
}

std::expected<void, QString> MediaInput::drainDecoder(const FrameSink& take, const QString& failure) {
  int code = 0;
  while ((code = avcodec_receive_frame(decoder_, frame_)) >= 0) {
    auto taken = take(*frame_);
    av_frame_unref(frame_);
    if (!taken) return taken;
  }
  if (code != AVERROR(EAGAIN) && code != AVERROR_EOF && code != AVERROR_INVALIDDATA) return std::unexpected(failure);
  return {};
}

}  // namespace minutari::app
