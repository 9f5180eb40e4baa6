#include "core/audio/wav_writer.hpp"

#include "core/little_endian.hpp"
#include "core/audio/sample.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace minutari::audio {

static_assert(std::endian::native == std::endian::little, "WAV samples are copied to the file as they lie in memory");

namespace {

constexpr uint32_t max_u32 = std::numeric_limits<uint32_t>::max();
constexpr std::size_t plain_header_bytes = 44;
constexpr std::size_t extensible_header_bytes = 68;

// The PCM sub-format of an extensible format chunk: KSDATAFORMAT_SUBTYPE_PCM.
constexpr unsigned char pcm_subformat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// A kill loses at most what is still in the buffer: a tenth of a second of audio, or less when the buffer
// fills first. The header's sizes follow every two seconds, so that the file reads whole without a repair.
constexpr uint64_t flush_every_ms = 100;
constexpr uint64_t header_every_ms = 2000;

uint64_t bytes_in_ms(uint32_t sample_rate, uint16_t channels, uint64_t ms) {
  return uint64_t{sample_rate} * channels * 2 * ms / 1000;
}

uint32_t capped_u32(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, max_u32)); }

// One speaker bit per channel, in the standard order, as far as the mask has bits for.
uint32_t channel_mask(uint16_t channels) { return channels >= 32 ? 0 : (uint32_t{1} << channels) - 1; }

}  // namespace

WavHeader wav_header_i16(uint32_t sample_rate, uint16_t channels, std::optional<uint64_t> data_bytes) {
  WavHeader header;
  const bool extensible = channels > 2;
  header.size = extensible ? extensible_header_bytes : plain_header_bytes;
  const uint16_t block_align = static_cast<uint16_t>(channels * 2);
  std::byte* out = header.bytes.data();
  auto put_tag = [](std::byte* at, const char* tag) { std::memcpy(at, tag, 4); };

  put_tag(out, "RIFF");
  store_le<uint32_t>(out + 4, data_bytes ? capped_u32(header.size - 8 + *data_bytes) : 0);
  put_tag(out + 8, "WAVE");
  put_tag(out + 12, "fmt ");
  store_le<uint32_t>(out + 16, extensible ? 40 : 16);
  store_le<uint16_t>(out + 20, extensible ? 0xFFFE : 1);
  store_le(out + 22, channels);
  store_le(out + 24, sample_rate);
  store_le(out + 28, capped_u32(uint64_t{sample_rate} * block_align));
  store_le(out + 32, block_align);
  store_le<uint16_t>(out + 34, 16);
  std::byte* data_chunk = out + 36;
  if (extensible) {
    store_le<uint16_t>(out + 36, 22);  // size of the extension
    store_le<uint16_t>(out + 38, 16);  // valid bits per sample
    store_le(out + 40, channel_mask(channels));
    std::memcpy(out + 44, pcm_subformat, sizeof pcm_subformat);
    data_chunk = out + 60;
  }
  put_tag(data_chunk, "data");
  store_le<uint32_t>(data_chunk + 4, data_bytes ? capped_u32(*data_bytes) : 0);
  return header;
}

Result<WavWriter> WavWriter::begin(OutputFile file, uint32_t sample_rate, uint16_t channels) {
  if (channels == 0) return fail("a WAV needs at least one channel");
  const WavHeader header = wav_header_i16(sample_rate, channels, std::nullopt);
  if (auto code = file.write_at(0, header.view())) return std::unexpected(error_from(code));
  return WavWriter(std::move(file), sample_rate, channels, header.size);
}

WavWriter::WavWriter(OutputFile file, uint32_t sample_rate, uint16_t channels, std::size_t header_size)
    : file_(std::move(file)),
      sample_rate_(sample_rate),
      channels_(channels),
      header_size_(header_size),
      flush_bytes_(std::clamp<uint64_t>(bytes_in_ms(sample_rate, channels, flush_every_ms), 2, buffer_bytes)),
      header_every_bytes_(std::max<uint64_t>(bytes_in_ms(sample_rate, channels, header_every_ms), 1)) {}

WavWriter::WavWriter(WavWriter&& other) noexcept
    : file_(std::move(other.file_)),
      sample_rate_(other.sample_rate_),
      channels_(other.channels_),
      header_size_(other.header_size_),
      flush_bytes_(other.flush_bytes_),
      header_every_bytes_(other.header_every_bytes_),
      data_bytes_(other.data_bytes_),
      header_bytes_(other.header_bytes_),
      lost_writes_(other.lost_writes_),
      finished_(std::exchange(other.finished_, true)),
      buffered_(std::exchange(other.buffered_, 0)),
      buffer_(other.buffer_) {}

WavWriter& WavWriter::operator=(WavWriter&& other) noexcept {
  if (this != &other) {
    (void)finish();
    file_ = std::move(other.file_);
    sample_rate_ = other.sample_rate_;
    channels_ = other.channels_;
    header_size_ = other.header_size_;
    flush_bytes_ = other.flush_bytes_;
    header_every_bytes_ = other.header_every_bytes_;
    data_bytes_ = other.data_bytes_;
    header_bytes_ = other.header_bytes_;
    lost_writes_ = other.lost_writes_;
    finished_ = std::exchange(other.finished_, true);
    buffered_ = std::exchange(other.buffered_, 0);
    buffer_ = other.buffer_;
  }
  return *this;
}

WavWriter::~WavWriter() { (void)finish(); }

template <class Fill>
std::error_code WavWriter::append(std::size_t count, Fill fill) {
  std::error_code first_error;
  std::size_t done = 0;
  while (done < count) {
    const std::size_t room = (buffer_bytes - buffered_) / 2;
    const std::size_t take = std::min(room, count - done);
    fill(done, take, buffer_.data() + buffered_);
    buffered_ += take * 2;
    done += take;
    if (buffered_ >= flush_bytes_) {
      if (auto code = flush(); code && !first_error) first_error = code;
    }
  }
  // Sizes only: a failed update loses no audio, and the next one or `finish` puts them right.
  if (data_bytes_ - header_bytes_ >= header_every_bytes_ &&
      !file_.write_at(0, wav_header_i16(sample_rate_, channels_, data_bytes_).view()))
    header_bytes_ = data_bytes_;
  return first_error;
}

std::error_code WavWriter::append_i16(std::span<const int16_t> samples) {
  return append(samples.size(), [&](std::size_t from, std::size_t count, std::byte* out) {
    std::memcpy(out, samples.data() + from, count * 2);
  });
}

std::error_code WavWriter::append_f32(std::span<const float> samples) {
  return append(samples.size(), [&](std::size_t from, std::size_t count, std::byte* out) {
    for (std::size_t i = 0; i < count; ++i) {
      const int16_t sample = i16_from_f32(samples[from + i]);
      std::memcpy(out + 2 * i, &sample, 2);
    }
  });
}

std::error_code WavWriter::append_silence(std::size_t count) {
  return append(count, [](std::size_t, std::size_t n, std::byte* out) { std::memset(out, 0, n * 2); });
}

std::error_code WavWriter::flush() {
  if (buffered_ == 0) return {};
  const std::size_t bytes = std::exchange(buffered_, 0);
  if (finished_) return std::make_error_code(std::errc::bad_file_descriptor);
  auto code = file_.write_at(header_size_ + data_bytes_, std::span(buffer_.data(), bytes));
  if (code)
    lost_writes_ = true;
  else
    data_bytes_ += bytes;
  return code;
}

Status WavWriter::finish() {
  if (finished_) return {};
  std::error_code code = flush();
  finished_ = true;
  // A failed write may have left bytes past the last good one; the file ends where the samples do.
  if (!code && lost_writes_) code = file_.truncate(header_size_ + data_bytes_);
  if (!code) code = file_.write_at(0, wav_header_i16(sample_rate_, channels_, data_bytes_).view());
  const std::error_code closed = file_.close();
  if (!code) code = closed;
  if (code) return std::unexpected(error_from(code));
  return {};
}

}  // namespace minutari::audio
