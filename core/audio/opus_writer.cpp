#include "core/audio/opus_writer.hpp"

#include "core/little_endian.hpp"
#include "core/audio/ogg_paginator.hpp"
#include "core/audio/output_file.hpp"
#include "core/audio/sample.hpp"
#include "core/audio/thread_random.hpp"
#include "core/audio/track_length.hpp"
#include "core/audio/wav_reader.hpp"
#include "core/log.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <opus/opus.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace minutari::audio {

namespace {

constexpr std::string_view log_target = "minutari_core::audio::opus";

constexpr int32_t bitrate = 24000;
constexpr std::size_t max_packet_bytes = 4000;

struct EncoderDeleter {
  void operator()(OpusEncoder* encoder) const { opus_encoder_destroy(encoder); }
};
using Encoder = std::unique_ptr<OpusEncoder, EncoderDeleter>;

// Fills `out` (interleaved) with the source's next samples; fails when the source cannot.
using SampleSource = std::function<Status(std::span<int16_t> out)>;

// The source as the encoder sees it: `lead_in` frames of zeros, then `frames` frames read from `read`.
struct EncoderInput {
  uint64_t frames;
  SampleSource read;
  int channels;
  int32_t rate;
  // "(stereo)", "(mono)" or "(16k mono)": names the encoder in failure messages.
  std::string_view label;
};

std::unexpected<Error> codec_failure(std::string_view step, std::string_view label) {
  return std::unexpected(Error("Encoding error").context(std::string(step) + " " + std::string(label) + " failed"));
}

std::vector<unsigned char> identification_header(int channels, uint16_t pre_skip, uint32_t rate) {
  std::vector<unsigned char> header(19);
  std::memcpy(header.data(), "OpusHead", 8);
  header[8] = 1;
  header[9] = static_cast<unsigned char>(channels);
  store_le(header.data() + 10, pre_skip);
  store_le(header.data() + 12, rate);
  store_le<int16_t>(header.data() + 16, 0);  // output gain
  header[18] = 0;                             // channel mapping family
  return header;
}

std::vector<unsigned char> comment_header() {
  const std::string vendor = std::string("Minutari " MINUTARI_VERSION " (") + opus_get_version_string() + ")";
  std::vector<unsigned char> header(8 + 4 + vendor.size() + 4);
  std::memcpy(header.data(), "OpusTags", 8);
  store_le(header.data() + 8, static_cast<uint32_t>(vendor.size()));
  std::memcpy(header.data() + 12, vendor.data(), vendor.size());
  store_le<uint32_t>(header.data() + 12 + vendor.size(), 0);  // no user comments
  return header;
}

// The pages of a stream written out as they are laid, so that a track of any length needs only a page in
// memory at a time.
class PageSink {
 public:
  PageSink(OutputFile& file, const std::filesystem::path& destination) : file_(file), destination_(destination) {}

  Status drain(OggPaginator& pages) {
    const auto bytes = pages.take_bytes();
    if (bytes.empty()) return {};
    if (const std::error_code code = file_.write_at(written_, std::as_bytes(std::span(bytes))))
      return std::unexpected(error_from(code).context("write " + destination_.string()));
    written_ += bytes.size();
    return {};
  }

  uint64_t written() const { return written_; }

 private:
  OutputFile& file_;
  const std::filesystem::path& destination_;
  uint64_t written_ = 0;
};

// Encodes `input` into `sink`, packet by packet.
Status encode_track(const EncoderInput& input, PageSink& sink) {
  int status = OPUS_OK;
  Encoder encoder(opus_encoder_create(input.rate, input.channels, OPUS_APPLICATION_AUDIO, &status));
  if (!encoder || status != OPUS_OK) return codec_failure("opus_encoder_create", input.label);
  if (opus_encoder_ctl(encoder.get(), OPUS_SET_BITRATE(bitrate)) != OPUS_OK)
    return codec_failure("opus_encoder_ctl(OPUS_SET_BITRATE)", input.label);
  opus_int32 lookahead = 0;
  if (opus_encoder_ctl(encoder.get(), OPUS_GET_LOOKAHEAD(&lookahead)) != OPUS_OK || lookahead < 0)
    return codec_failure("opus_encoder_ctl(OPUS_GET_LOOKAHEAD)", input.label);

  const uint64_t channels = static_cast<uint64_t>(input.channels);
  const uint64_t lead_in = static_cast<uint64_t>(lookahead);
  const uint64_t total = input.frames + lead_in;
  const uint64_t granule_scale = opus_granule_rate / static_cast<uint64_t>(input.rate);
  const uint64_t full = static_cast<uint64_t>(input.rate / 50);

  OggPaginator pages(thread_random_u32() ^ static_cast<uint32_t>(::getpid()));
  const auto head = identification_header(input.channels, static_cast<uint16_t>(lead_in * granule_scale),
                                          static_cast<uint32_t>(input.rate));
  if (auto added = pages.add_header(head); !added) return added;
  if (auto added = pages.add_header(comment_header()); !added) return added;

  std::vector<int16_t> frame(full * channels);
  std::array<unsigned char, max_packet_bytes> packet{};
  for (uint64_t fed = 0; fed < total;) {
    const uint64_t remain = total - fed;
    // 20 ms while it lasts, then 10, 5 and 2.5 ms; a remainder below 2.5 ms is padded to it.
    const uint64_t size = remain >= full ? full : remain >= full / 2 ? full / 2 : remain >= full / 4 ? full / 4 : full / 8;
    // Frames [fed, fed + size) of lead-in, source and padding.
    std::fill_n(frame.begin(), size * channels, int16_t{0});
    const uint64_t source_from = std::max(fed, lead_in);
    const uint64_t source_to = std::min(fed + size, total);
    if (source_to > source_from) {
      const auto offset = static_cast<std::size_t>((source_from - fed) * channels);
      if (auto read = input.read(std::span(frame).subspan(offset, (source_to - source_from) * channels)); !read)
        return read;
    }

    const opus_int32 bytes = opus_encode(encoder.get(), frame.data(), static_cast<int>(size), packet.data(),
                                         static_cast<opus_int32>(packet.size()));
    if (bytes < 0) return codec_failure("opus_encode", input.label);
    const uint64_t fed_end = std::min(fed + size, total);
    auto added = pages.add_packet(std::span(packet.data(), static_cast<std::size_t>(bytes)),
                                  static_cast<int64_t>(fed_end * granule_scale), fed_end == total);
    if (!added) return added;
    if (auto drained = sink.drain(pages); !drained) return drained;
    fed += size;
  }
  return sink.drain(pages);
}

// Encodes `input` over `opus` through a temporary file; returns the stream's size in bytes.
Result<uint64_t> write_track(const EncoderInput& input, const std::filesystem::path& opus) {
  PendingFile pending(opus);
  auto file = OutputFile::create(pending.temporary());
  if (!file) return std::unexpected(std::move(file.error()).context("create " + opus.string()));
  PageSink sink(*file, opus);
  if (auto encoded = encode_track(input, sink); !encoded) return std::unexpected(std::move(encoded.error()));
  // On the disk before the rename, so that a crash cannot leave an empty track under the final name.
  std::error_code code = file->sync();
  const std::error_code closed = file->close();
  if (!code) code = closed;
  if (code) return std::unexpected(error_from(code).context("write " + opus.string()));
  if (auto committed = pending.commit(); !committed)
    return std::unexpected(std::move(committed.error()).context("write " + opus.string()));
  return sink.written();
}

}  // namespace

Result<uint64_t> wav_to_opus(const std::filesystem::path& wav, const std::filesystem::path& opus) {
  MINUTARI_TRY_CTX(reader, WavReader::open(wav), "open " + wav.string());
  const WavFormat format = reader.format();
  if (format.sample_rate != 48000)
    return fail(fmt::format("wav_to_opus: expected 48000 Hz, got {} Hz at {}", format.sample_rate, wav.string()));
  if (format.kind != SampleKind::integer || format.bits_per_sample != 16)
    return fail(fmt::format("wav_to_opus: expected Int16, got {}/{} bits at {}", sample_kind_name(format.kind),
                            format.bits_per_sample, wav.string()));
  if (format.channels != 1 && format.channels != 2)
    return fail(fmt::format("wav_to_opus: unsupported channel count {}", format.channels));

  const uint64_t frames = reader.sample_count() / format.channels;
  const auto read = [&](std::span<int16_t> out) -> Status {
    auto got = reader.read_i16(out);
    if (got && *got != out.size()) got = fail("WAV data ends early");
    if (!got) return std::unexpected(std::move(got.error()).context("decode samples from " + wav.string()));
    return {};
  };
  const EncoderInput input{frames, read, format.channels, 48000, format.channels == 2 ? "(stereo)" : "(mono)"};
  auto bytes = write_track(input, opus);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  MINUTARI_LOG_INFO("opus encoded {} → {} ({} frames, {} bytes)", wav.string(), opus.string(), frames, *bytes);

  // The track must be readable where the caller will look for it.
  const int check = ::open(opus.c_str(), O_RDONLY | O_CLOEXEC);
  if (check < 0) return fail(std::error_code(errno, std::system_category()).message());
  ::close(check);
  return frames;
}

Status mono16k_f32_to_opus(std::span<const float> samples, const std::filesystem::path& opus) {
  std::size_t next = 0;
  const auto read = [&](std::span<int16_t> out) -> Status {
    std::transform(samples.begin() + static_cast<std::ptrdiff_t>(next),
                   samples.begin() + static_cast<std::ptrdiff_t>(next + out.size()), out.begin(), i16_from_f32);
    next += out.size();
    return {};
  };
  auto written = write_track({samples.size(), read, 1, 16000, "(16k mono)"}, opus);
  if (!written) return std::unexpected(std::move(written.error()));
  return {};
}

}  // namespace minutari::audio
