#include "core/audio/mp4mux.hpp"

#include "core/audio/ffmpeg_log.hpp"
#include "core/audio/output_file.hpp"
#include "core/log.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <string>

namespace minutari::audio::mp4mux {

void CloseInput::operator()(AVFormatContext* context) const { avformat_close_input(&context); }
void FreePacket::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void FreeParameters::operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }

namespace {

namespace fs = std::filesystem;

constexpr std::string_view log_target = "minutari_core::audio::mp4mux";
constexpr int aac_rate = 48000;

std::string av_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

std::unexpected<Error> av_failure(std::string_view what, int code) {
  return fail(std::string(what) + av_text(code));
}

struct FreeEncoder {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FreeFrame {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// An output context whose file is closed (not removed: the pending file does that) on every way out.
struct CloseOutput {
  void operator()(AVFormatContext* context) const {
    if (context->pb != nullptr) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
using OutputPtr = std::unique_ptr<AVFormatContext, CloseOutput>;

// Moves every unit the encoder has ready into `units`.
Status drain_encoder(AVCodecContext* encoder, std::vector<PacketPtr>& units) {
  for (;;) {
    PacketPtr unit(av_packet_alloc());
    if (!unit) return fail("aac encode: " + av_text(AVERROR(ENOMEM)));
    const int code = avcodec_receive_packet(encoder, unit.get());
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
    if (code < 0) return av_failure("aac encode: ", code);
    units.push_back(std::move(unit));
  }
}

Result<std::unique_ptr<AVCodecContext, FreeEncoder>> open_aac_encoder() {
  const AVCodec* codec = avcodec_find_encoder_by_name("aac");
  if (codec == nullptr) return fail("aac encoder init: no AAC encoder in libavcodec");
  std::unique_ptr<AVCodecContext, FreeEncoder> encoder(avcodec_alloc_context3(codec));
  if (!encoder) return av_failure("aac encoder init: ", AVERROR(ENOMEM));
  encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
  encoder->sample_rate = aac_rate;
  av_channel_layout_default(&encoder->ch_layout, 1);
  encoder->bit_rate = 128000;
  encoder->profile = FF_PROFILE_AAC_LOW;
  encoder->time_base = {1, aac_rate};
  // The decoder configuration goes into the container's sample description, not in-band.
  encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (const int code = avcodec_open2(encoder.get(), codec, nullptr); code < 0) return av_failure("aac encoder init: ", code);
  return encoder;
}

// The first video stream that is a real track (not a cover picture), or -1.
int video_stream_of(const AVFormatContext& input) {
  for (unsigned i = 0; i < input.nb_streams; ++i) {
    const AVStream& stream = *input.streams[i];
    if (stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC))
      return static_cast<int>(i);
  }
  return -1;
}

// The output's copy of the source video: same parameters, same time base, and the source's sample entry
// ("hev1" or "hvc1") when MP4 knows it for that codec.
Result<AVStream*> add_video_stream(AVFormatContext& output, const AVStream& source) {
  AVStream* stream = avformat_new_stream(&output, nullptr);
  if (stream == nullptr) return av_failure("add video track: ", AVERROR(ENOMEM));
  if (const int code = avcodec_parameters_copy(stream->codecpar, source.codecpar); code < 0)
    return av_failure("add video track: ", code);
  const uint32_t tag = source.codecpar->codec_tag;
  if (av_codec_get_id(output.oformat->codec_tag, tag) != source.codecpar->codec_id) stream->codecpar->codec_tag = 0;
  stream->time_base = source.time_base;
  return stream;
}

Result<AVStream*> add_audio_stream(AVFormatContext& output, const AacTrack& audio) {
  AVStream* stream = avformat_new_stream(&output, nullptr);
  if (stream == nullptr) return av_failure("add audio track: ", AVERROR(ENOMEM));
  if (const int code = avcodec_parameters_copy(stream->codecpar, audio.parameters.get()); code < 0)
    return av_failure("add audio track: ", code);
  stream->codecpar->codec_tag = 0;
  stream->time_base = {1, aac_rate};
  return stream;
}

struct Counts {
  uint64_t video = 0;
  uint64_t audio = 0;
};

// Copies the video packets in order and slots each audio unit in before the first video packet that decodes
// after it, so that the muxer interleaves without holding either track in memory.
Result<Counts> copy_packets(AVFormatContext& input, int video_index, AacTrack& audio, AVFormatContext& output) {
  AVStream* source = input.streams[video_index];
  AVStream* video_out = output.streams[0];
  AVStream* audio_out = output.streams[1];
  const AVRational audio_base{1, aac_rate};
  Counts counts;

  auto write_audio_until = [&](const AVPacket* video) -> Status {
    while (counts.audio < audio.units.size()) {
      AVPacket* unit = audio.units[counts.audio].get();
      if (video != nullptr && av_compare_ts(unit->dts, audio_base, video->dts, source->time_base) > 0) break;
      unit->stream_index = audio_out->index;
      av_packet_rescale_ts(unit, audio_base, audio_out->time_base);
      if (const int code = av_interleaved_write_frame(&output, unit); code < 0)
        return av_failure("write audio frame " + std::to_string(counts.audio) + ": ", code);
      ++counts.audio;
    }
    return {};
  };

  PacketPtr packet(av_packet_alloc());
  if (!packet) return av_failure("read video: ", AVERROR(ENOMEM));
  for (;;) {
    const int read = av_read_frame(&input, packet.get());
    if (read == AVERROR_EOF) break;
    if (read < 0) return av_failure("read video: ", read);
    if (packet->stream_index != video_index) {
      av_packet_unref(packet.get());
      continue;
    }
    if (packet->dts != AV_NOPTS_VALUE) {
      if (auto written = write_audio_until(packet.get()); !written) return std::unexpected(std::move(written.error()));
    }
    packet->stream_index = video_out->index;
    packet->pos = -1;
    av_packet_rescale_ts(packet.get(), source->time_base, video_out->time_base);
    if (const int code = av_interleaved_write_frame(&output, packet.get()); code < 0)
      return av_failure("write video sample " + std::to_string(counts.video + 1) + ": ", code);
    ++counts.video;
  }
  if (auto written = write_audio_until(nullptr); !written) return std::unexpected(std::move(written.error()));
  return counts;
}

}  // namespace

Result<Reader> open_reader(const fs::path& video) {
  route_ffmpeg_log();
  AVFormatContext* opened = nullptr;
  const int code = avformat_open_input(&opened, video.c_str(), av_find_input_format("mp4"), nullptr);
  if (code < 0) {
    // System errors are the file's; anything else is what the demuxer made of its content.
    const bool system = code > -4096;
    return std::unexpected(Error(av_text(code)).context((system ? "open " : "parse mp4 ") + video.string()));
  }
  return Reader{std::unique_ptr<AVFormatContext, CloseInput>(opened)};
}

Result<AacTrack> encode_aac_mono_48k(std::span<const int16_t> samples) {
  route_ffmpeg_log();
  auto encoder = open_aac_encoder();
  if (!encoder) return std::unexpected(std::move(encoder.error()));
  AVCodecContext* context = encoder->get();
  // Without small-last-frame support the last frame is padded with silence to a whole frame.
  const bool small_last = (context->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
  const auto frame_size = static_cast<std::size_t>(context->frame_size);

  AacTrack track;
  std::unique_ptr<AVFrame, FreeFrame> frame(av_frame_alloc());
  if (!frame) return av_failure("aac encode: ", AVERROR(ENOMEM));
  for (std::size_t start = 0; start < samples.size(); start += frame_size) {
    const std::size_t count = std::min(frame_size, samples.size() - start);
    av_frame_unref(frame.get());
    frame->format = context->sample_fmt;
    frame->sample_rate = aac_rate;
    frame->nb_samples = static_cast<int>(small_last ? count : frame_size);
    if (const int code = av_channel_layout_copy(&frame->ch_layout, &context->ch_layout); code < 0)
      return av_failure("aac encode: ", code);
    if (const int code = av_frame_get_buffer(frame.get(), 0); code < 0) return av_failure("aac encode: ", code);
    auto* out = reinterpret_cast<float*>(frame->data[0]);
    std::fill_n(out, frame->nb_samples, 0.0f);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(samples[start + i]) / 32768.0f;
    frame->pts = static_cast<int64_t>(start);
    if (const int code = avcodec_send_frame(context, frame.get()); code < 0) return av_failure("aac encode: ", code);
    if (auto drained = drain_encoder(context, track.units); !drained) return std::unexpected(std::move(drained.error()));
  }
  // The encoder holds back its last frames until told the input has ended.
  if (const int code = avcodec_send_frame(context, nullptr); code < 0) return av_failure("aac encode: ", code);
  if (auto drained = drain_encoder(context, track.units); !drained) return std::unexpected(std::move(drained.error()));

  track.parameters.reset(avcodec_parameters_alloc());
  if (!track.parameters) return av_failure("aac encode: ", AVERROR(ENOMEM));
  if (const int code = avcodec_parameters_from_context(track.parameters.get(), context); code < 0)
    return av_failure("aac encode: ", code);
  return track;
}

Status remux_video_with_audio(const fs::path& video, std::span<const int16_t> samples, const fs::path& destination) {
  auto reader = open_reader(video);
  if (!reader) return std::unexpected(std::move(reader.error()));
  AVFormatContext& input = *reader->input;
  const int video_index = video_stream_of(input);
  if (video_index < 0) return fail("no video track in capture");
  const AVStream& source = *input.streams[video_index];
  const AVCodecID codec = source.codecpar->codec_id;
  if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC)
    return fail("unsupported window video codec " + std::string(avcodec_get_name(codec)) + "; cannot remux to mp4");

  auto audio = encode_aac_mono_48k(samples);
  if (!audio) return std::unexpected(std::move(audio.error()));

  PendingFile pending(destination);
  const std::string create_context = "create " + destination.string();
  AVFormatContext* allocated = nullptr;
  if (const int code = avformat_alloc_output_context2(&allocated, nullptr, "mp4", nullptr); code < 0)
    return std::unexpected(Error(av_text(code)).context(create_context));
  OutputPtr output(allocated);
  auto video_out = add_video_stream(*output, source);
  if (!video_out) return std::unexpected(std::move(video_out.error()));
  auto audio_out = add_audio_stream(*output, *audio);
  if (!audio_out) return std::unexpected(std::move(audio_out.error()));
  if (const int code = avio_open(&output->pb, pending.temporary().c_str(), AVIO_FLAG_WRITE); code < 0)
    return std::unexpected(Error(av_text(code)).context(create_context));

  if (const int code = avformat_write_header(output.get(), nullptr); code < 0) return av_failure("write mp4 header: ", code);
  auto counts = copy_packets(input, video_index, *audio, *output);
  if (!counts) return std::unexpected(std::move(counts.error()));
  if (const int code = av_write_trailer(output.get()); code < 0) return av_failure("finish mp4: ", code);
  if (const int code = avio_closep(&output->pb); code < 0) return av_failure("finish mp4: ", code);
  if (auto committed = pending.commit(); !committed)
    return std::unexpected(std::move(committed.error()).context("write " + destination.string()));

  MINUTARI_LOG_INFO("remuxed {} {} video samples + {} audio frames → {}", codec == AV_CODEC_ID_H264 ? "H.264" : "HEVC",
                    counts->video, counts->audio, destination.string());
  return {};
}

}  // namespace minutari::audio::mp4mux
