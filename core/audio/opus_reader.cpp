#include "core/audio/opus_reader.hpp"

#include "core/little_endian.hpp"
#include "core/audio/output_file.hpp"
#include "core/audio/wav_writer.hpp"
#include "core/log.hpp"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

namespace minutari::audio {

namespace {

constexpr std::string_view log_target = "minutari_core::audio::opus";

// The longest Opus packet lasts 120 ms.
constexpr int max_packet_frames = 5760;
constexpr std::size_t read_chunk_bytes = 65536;

std::unexpected<Error> step_failure(std::string_view step, std::string_view cause) {
  return std::unexpected(Error(std::string(cause)).context(std::string(step) + " failed"));
}
std::unexpected<Error> malformed(std::string_view step) { return step_failure(step, "Input audio was malformed"); }
std::unexpected<Error> bad_ogg() { return step_failure("read ogg page", "Failed to decode ogg"); }
std::unexpected<Error> codec_error(std::string_view step) { return step_failure(step, "Encoding error"); }

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
struct DestroyDecoder {
  void operator()(OpusDecoder* decoder) const { opus_decoder_destroy(decoder); }
};

// The packets of a file's logical stream, link after link when streams are chained: once a stream has
// ended, the next stream to begin is the next link. Pages of streams multiplexed beside the one being read
// are not ours to read and are skipped.
class OggPacketReader {
 public:
  explicit OggPacketReader(std::FILE* file) : file_(file) { ogg_sync_init(&sync_); }
  OggPacketReader(const OggPacketReader&) = delete;
  OggPacketReader& operator=(const OggPacketReader&) = delete;
  ~OggPacketReader() {
    ogg_sync_clear(&sync_);
    if (serial_known_) ogg_stream_clear(&stream_);
  }

  // The next packet; false at the end of the file.
  Result<bool> next(ogg_packet& packet) {
    for (;;) {
      if (serial_known_) {
        const int got = ogg_stream_packetout(&stream_, &packet);
        if (got == 1) return true;
        if (got < 0) return bad_ogg();  // a page is missing
      }
      ogg_page page;
      auto more = next_page(page);
      if (!more) return std::unexpected(std::move(more.error()));
      if (!*more) return false;
      const int serial = ogg_page_serialno(&page);
      const bool begins = ogg_page_bos(&page) != 0;
      if (!serial_known_) {
        ogg_stream_init(&stream_, serial);
        serial_known_ = true;
      } else if (stream_ended_) {
        if (!begins) {
          if (serial == stream_.serialno) return bad_ogg();  // a page after the end of its stream
          continue;
        }
        ogg_stream_reset_serialno(&stream_, serial);
        stream_ended_ = false;
        stream_pages_ = 0;
      } else if (serial != stream_.serialno) {
        // A stream that begins after ours has pages of its own, while ours never ended: a chain cut short.
        if (begins && stream_pages_ > 1) return bad_ogg();
        continue;
      }
      if (ogg_stream_pagein(&stream_, &page) != 0) return bad_ogg();
      ++stream_pages_;
      stream_ended_ = ogg_page_eos(&page) != 0;
    }
  }

 private:
  Result<bool> next_page(ogg_page& page) {
    for (;;) {
      const int got = ogg_sync_pageout(&sync_, &page);
      if (got == 1) return true;
      // Bytes skipped: before the first page they are not Ogg at all, after it they are a damaged page.
      if (got < 0) {
        if (serial_known_) return bad_ogg();
        continue;
      }
      char* buffer = ogg_sync_buffer(&sync_, read_chunk_bytes);
      if (!buffer) return bad_ogg();
      const std::size_t read = std::fread(buffer, 1, read_chunk_bytes, file_);
      if (read == 0) {
        if (std::ferror(file_)) return bad_ogg();
        // What is left is the start of a page that the file cuts short.
        if (serial_known_ && sync_.fill > sync_.returned) return bad_ogg();
        return false;
      }
      ogg_sync_wrote(&sync_, static_cast<long>(read));
    }
  }

  std::FILE* file_;
  ogg_sync_state sync_{};
  ogg_stream_state stream_{};
  bool serial_known_ = false;
  bool stream_ended_ = false;
  // Pages of the current stream so far, its first page (the identification header) included.
  uint64_t stream_pages_ = 0;
};

struct OpusHead {
  int channels;
  uint16_t pre_skip;
  int16_t output_gain;
};

std::optional<OpusHead> parse_head(const ogg_packet& packet) {
  if (packet.bytes < 19 || std::memcmp(packet.packet, "OpusHead", 8) != 0 || packet.packet[8] != 1) return {};
  const int channels = packet.packet[9];
  if (channels != 1 && channels != 2) return {};
  return OpusHead{channels, load_le<uint16_t>(packet.packet + 10), load_le<int16_t>(packet.packet + 16)};
}

bool is_tags(const ogg_packet& packet) {
  return packet.bytes >= 12 && std::memcmp(packet.packet, "OpusTags", 8) == 0;
}

// Decodes one link of the file, from its identification header `head_packet` to its end; `channels`, when
// given, is the channel count that earlier links had. Returns the link's channel count.
Result<int> decode_link(OggPacketReader& reader, const ogg_packet& head_packet, std::optional<int> channels,
                        const PcmConsumer& consume) {
  const auto head = parse_head(head_packet);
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
  if (!*got || !is_tags(packet)) return malformed("read opus comment header");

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
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(opus.c_str(), "rbe"));
  if (!file) {
    const std::error_code code(errno, std::system_category());
    return std::unexpected(error_from(code).context("open " + opus.string()));
  }
  OggPacketReader reader(file.get());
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
