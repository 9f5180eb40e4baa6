#include "core/audio/opus_reader.hpp"

#include "core/audio/ogg_opus_stream.hpp"
#include "core/audio/output_file.hpp"
#include "core/audio/wav_writer.hpp"
#include "core/log.hpp"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <algorithm>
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

// Decodes one link of the file, from its identification header `head_packet` to its end; `channels`, when
// given, is the channel count that earlier links had. Returns the link's channel count.
Result<int> decode_link(ogg_opus::PacketReader& reader, const ogg_packet& head_packet, std::optional<int> channels,
                        const PcmConsumer& consume) {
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
  uint64_t decoded = 0;  // frames, pre-skip included, as granule positions count them
  uint64_t to_skip = head->pre_skip;
  for (;;) {
    got = reader.next(packet);
    if (!got) return std::unexpected(std::move(got.error()));
    if (!*got) break;
    if (packet.bytes <= 0) return codec_error("opus_decode");
    const int frames = opus_decode(decoder.get(), packet.packet, static_cast<opus_int32>(packet.bytes), pcm.data(),
                                   max_packet_frames, 0);
    if (frames < 0) return codec_error("opus_decode");
    decoded += static_cast<uint64_t>(frames);
    uint64_t keep_to = static_cast<uint64_t>(frames);
    if (packet.e_o_s && packet.granulepos >= 0 && decoded > static_cast<uint64_t>(packet.granulepos))
      keep_to -= std::min(keep_to, decoded - static_cast<uint64_t>(packet.granulepos));
    const uint64_t keep_from = std::min(to_skip, keep_to);
    to_skip -= std::min<uint64_t>(to_skip, static_cast<uint64_t>(frames));
    if (keep_to > keep_from)
      consume(std::span<const int16_t>(pcm.data() + keep_from * link_channels, (keep_to - keep_from) * link_channels),
              head->channels);
    if (packet.e_o_s) break;
  }
  return head->channels;
}

}  // namespace

Result<int> decode_opus(const std::filesystem::path& opus, const PcmConsumer& consume) {
  auto file = ogg_opus::open(opus);
  if (!file) return std::unexpected(std::move(file.error()));
  ogg_opus::PacketReader reader(file->get());
  std::optional<int> channels;
  for (;;) {
    ogg_packet packet;
    auto got = reader.next(packet);
    if (!got) return std::unexpected(std::move(got.error()));
    if (!*got) break;
    auto link = decode_link(reader, packet, channels, consume);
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
  });
  if (!channels) return std::unexpected(std::move(channels.error()));
  track.channels = *channels;
  return track;
}

Result<uint64_t> opus_to_wav(const std::filesystem::path& opus, const std::filesystem::path& wav) {
  PendingFile pending(wav);
  const std::string create_context = "create " + wav.string();
  MINUTARI_TRY_CTX(file, OutputFile::create(pending.temporary()), create_context);
  // The channel count is known only once the first packet is decoded; the copy begins then.
  std::optional<WavWriter> writer;
  Status begun;
  const auto begin = [&](int channels) {
    auto started = WavWriter::begin(std::move(file), 48000, static_cast<uint16_t>(channels));
    if (started)
      writer.emplace(std::move(*started));
    else
      begun = std::unexpected(std::move(started.error()));
  };
  std::error_code write_error;
  uint64_t samples = 0;
  auto channels = decode_opus(opus, [&](std::span<const int16_t> frames, int frame_channels) {
    if (!writer && begun) begin(frame_channels);
    if (!writer || write_error) return;
    write_error = writer->append_i16(frames);
    samples += frames.size();
  });
  if (!channels) return std::unexpected(std::move(channels.error()));
  // A track without audio still gets its empty copy.
  if (!writer && begun) begin(*channels);
  if (!begun) return std::unexpected(std::move(begun.error()).context(create_context));
  if (write_error) return std::unexpected(error_from(write_error).context("write sample to " + wav.string()));
  const std::string finalize_context = "finalize " + wav.string();
  if (auto finished = writer->finish(); !finished) return std::unexpected(std::move(finished.error()).context(finalize_context));
  if (auto committed = pending.commit(); !committed)
    return std::unexpected(std::move(committed.error()).context(finalize_context));

  const uint64_t frames = samples / static_cast<uint64_t>(*channels);
  MINUTARI_LOG_INFO("opus decoded {} → {} ({} frames, {} ch)", opus.string(), wav.string(), frames, *channels);
  return frames;
}

}  // namespace minutari::audio
