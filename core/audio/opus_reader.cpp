#include "core/audio/opus_reader.hpp"

#include "core/audio/mix.hpp"
#include "core/audio/ogg_opus_stream.hpp"
#include "core/audio/output_file.hpp"
#include "core/audio/wav_writer.hpp"
#include "core/log.hpp"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace minutari::audio {

namespace {

using ogg_opus::codec_error;
using ogg_opus::malformed;
using ogg_opus::step_failure;

constexpr std::string_view log_target = "minutari_core::audio::opus";

// The longest Opus packet lasts 120 ms.
constexpr int max_packet_frames = 5760;

struct DestroyDecoder {
  void operator()(OpusDecoder* decoder) const { opus_decoder_destroy(decoder); }
};

// Decodes one link of the file, from its identification header `head_packet` to its end, or until `consume`
// asks to stop (then `stopped` is set); `channels`, when given, is the channel count that earlier links had.
// Returns the link's channel count.
Result<int> decode_link(ogg_opus::PacketReader& reader, const ogg_packet& head_packet, std::optional<int> channels,
                        const PcmConsumer& consume, bool& stopped) {
  const auto head = ogg_opus::parse_head(head_packet);
  if (!head) return malformed("read opus identification header");
  // Callers take one channel count for the whole track.
  if (channels && *channels != head->channels) return step_failure("read chained link", "channel count changes");

  int status = OPUS_OK;
  std::unique_ptr<OpusDecoder, DestroyDecoder> decoder(opus_decoder_create(48000, head->channels, &status));
  if (!decoder || status != OPUS_OK) return codec_error("opus_decoder_create");
  if (opus_decoder_ctl(decoder.get(), OPUS_SET_GAIN(head->output_gain)) != OPUS_OK)
    return codec_error("opus_decoder_ctl(OPUS_SET_GAIN)");

  ogg_packet packet;
  auto got = reader.next(packet);
  if (!got) return std::unexpected(std::move(got.error()));
  if (!*got || !ogg_opus::is_tags(packet)) return malformed("read opus comment header");

  const std::size_t link_channels = static_cast<std::size_t>(head->channels);
  std::vector<int16_t> pcm(max_packet_frames * link_channels);
  ogg_opus::PlayedFrames played(head->pre_skip);
  for (;;) {
    got = reader.next(packet);
    if (!got) return std::unexpected(std::move(got.error()));
    if (!*got) break;
    if (packet.bytes <= 0) return codec_error("opus_decode");
    const int frames = opus_decode(decoder.get(), packet.packet, static_cast<opus_int32>(packet.bytes), pcm.data(),
                                   max_packet_frames, 0);
    if (frames < 0) return codec_error("opus_decode");
    const auto [from, to] = played.next(packet, frames);
    if (to > from &&
        !consume(std::span<const int16_t>(pcm.data() + from * link_channels, (to - from) * link_channels),
                 head->channels)) {
      stopped = true;
      break;
    }
    if (packet.e_o_s) break;
  }
  return head->channels;
}

// Two channels that stay this close carry one signal: libopus leaves such a pair a few steps apart (and
// a side signal this faint, below -54 dBFS, is not heard beside the one it rides on).
constexpr int alike_within = 64;

// Stereo frames whose channels are all alike.
bool channels_alike(std::span<const int16_t> stereo) {
  for (std::size_t at = 0; at + 1 < stereo.size(); at += 2)
    if (std::abs(int{stereo[at]} - int{stereo[at + 1]}) > alike_within) return false;
  return true;
}

struct Copy {
  uint64_t frames;
  int channels;
};

// Writes the decoded track as a WAV at `temporary` (`wav` names it in errors). With `fold_alike`, a stereo
// track is written as mono, the mean of its channels, for as long as they are alike: at the first frame where
// they are not, writing stops and nothing comes back.
Result<std::optional<Copy>> write_copy(const std::filesystem::path& opus, const std::filesystem::path& wav,
                                       const std::filesystem::path& temporary, bool fold_alike) {
  const std::string create_context = "create " + wav.string();
  MINUTARI_TRY_CTX(file, OutputFile::create(temporary), create_context);
  // The channel count is known only once the first packet is decoded; the copy begins then.
  std::optional<WavWriter> writer;
  Status begun;
  int written_channels = 1;
  const auto begin = [&](int channels) {
    written_channels = fold_alike ? 1 : channels;
    auto started = WavWriter::begin(std::move(file), 48000, static_cast<uint16_t>(written_channels));
    if (started)
      writer.emplace(std::move(*started));
    else
      begun = std::unexpected(std::move(started.error()));
  };
  std::error_code write_error;
  bool unlike = false;
  uint64_t samples = 0;
  auto channels = decode_opus(opus, [&](std::span<const int16_t> frames, int frame_channels) {
    if (!writer && begun) begin(frame_channels);
    if (!writer || write_error) return false;
    if (written_channels == frame_channels) {
      write_error = writer->append_i16(frames);
      samples += frames.size();
      return true;
    }
    if (!channels_alike(frames)) {
      unlike = true;
      return false;
    }
    const auto mono = mix::downmix_to_mono(frames, static_cast<uint16_t>(frame_channels));
    write_error = writer->append_i16(mono);
    samples += mono.size();
    return true;
  });
  if (!channels) return std::unexpected(std::move(channels.error()));
  if (unlike) return std::nullopt;
  // A track without audio still gets its empty copy.
  if (!writer && begun) begin(*channels);
  if (!begun) return std::unexpected(std::move(begun.error()).context(create_context));
  if (write_error) return std::unexpected(error_from(write_error).context("write sample to " + wav.string()));
  if (auto finished = writer->finish(); !finished)
    return std::unexpected(std::move(finished.error()).context("finalize " + wav.string()));
  return Copy{samples / static_cast<uint64_t>(written_channels), written_channels};
}

}  // namespace

Result<int> decode_opus(const std::filesystem::path& opus, const PcmConsumer& consume) {
  auto file = ogg_opus::open(opus);
  if (!file) return std::unexpected(std::move(file.error()));
  ogg_opus::PacketReader reader(file->get());
  std::optional<int> channels;
  for (bool stopped = false; !stopped;) {
    ogg_packet packet;
    auto got = reader.next(packet);
    if (!got) return std::unexpected(std::move(got.error()));
    if (!*got) break;
    auto link = decode_link(reader, packet, channels, consume, stopped);
    if (!link) return std::unexpected(std::move(link.error()));
    channels = *link;
  }
  if (!channels) return malformed("read opus identification header");
  return *channels;
}

Result<DecodedTrack> decode_opus_i16(const std::filesystem::path& opus) {
  DecodedTrack track;
  auto channels = decode_opus(opus, [&](std::span<const int16_t> frames, int) {
    track.samples.insert(track.samples.end(), frames.begin(), frames.end());
    return true;
  });
  if (!channels) return std::unexpected(std::move(channels.error()));
  track.channels = *channels;
  return track;
}

Result<uint64_t> opus_to_wav(const std::filesystem::path& opus, const std::filesystem::path& wav) {
  PendingFile pending(wav);
  auto copy = write_copy(opus, wav, pending.temporary(), true);
  // Not one signal after all: written again as it is.
  if (copy && !*copy) copy = write_copy(opus, wav, pending.temporary(), false);
  if (!copy) return std::unexpected(std::move(copy.error()));
  if (auto committed = pending.commit(); !committed)
    return std::unexpected(std::move(committed.error()).context("finalize " + wav.string()));

  const auto [frames, channels] = **copy;
  MINUTARI_LOG_INFO("opus decoded {} → {} ({} frames, {} ch)", opus.string(), wav.string(), frames, channels);
  return frames;
}

}  // namespace minutari::audio
