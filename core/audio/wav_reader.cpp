#include "core/audio/wav_reader.hpp"

#include "core/little_endian.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <limits>
#include <optional>
#include <system_error>

namespace minutari::audio {

static_assert(std::endian::native == std::endian::little, "WAV samples are read into memory as they lie in the file");

namespace {

using Bytes = std::array<unsigned char, 8>;

std::unexpected<Error> system_error() { return fail(std::error_code(errno, std::system_category()).message()); }

bool read_exactly(std::FILE* file, unsigned char* out, std::size_t count) {
  return std::fread(out, 1, count, file) == count;
}

// The format chunk's body (at least 16 bytes).
Result<WavFormat> parse_format(std::span<const unsigned char> body) {
  uint16_t tag = load_le<uint16_t>(body.data());
  WavFormat format;
  format.channels = load_le<uint16_t>(body.data() + 2);
  format.sample_rate = load_le<uint32_t>(body.data() + 4);
  format.bits_per_sample = load_le<uint16_t>(body.data() + 14);
  if (tag == 0xFFFE) {
    // WAVE_FORMAT_EXTENSIBLE: the real tag opens the sub-format GUID, whose other 14 bytes are fixed.
    static constexpr unsigned char guid_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    if (body.size() < 40 || load_le<uint16_t>(body.data() + 16) < 22 ||
        std::memcmp(body.data() + 26, guid_tail, sizeof guid_tail) != 0)
      return fail("malformed extensible format chunk");
    tag = load_le<uint16_t>(body.data() + 24);
  }
  if (tag == 1)
    format.kind = SampleKind::integer;
  else if (tag == 3)
    format.kind = SampleKind::floating;
  else
    return fail(fmt::format("unsupported WAV format tag {:#06x}", tag));
  if (format.channels == 0) return fail("WAV has no channels");
  if (format.bits_per_sample == 0 || format.bits_per_sample % 8 != 0 || format.bits_per_sample > 64)
    return fail(fmt::format("unsupported WAV sample width of {} bits", format.bits_per_sample));
  return format;
}

// A writer that updates its header as it goes and never got to its last update leaves a RIFF chunk that ends
// exactly where its data chunk ends, with the audio written since lying past both; so does one whose sizes
// ran out of their 32 bits. Bytes past the RIFF chunk belong to no chunk: they are that audio.
bool left_unfinished(uint32_t riff_size, uint64_t data_end, uint64_t file_size) {
  const uint64_t riff_end = uint64_t{riff_size} + 8;
  return riff_end == data_end && file_size > data_end;
}

}  // namespace

WavReader::WavReader(std::unique_ptr<std::FILE, CloseFile> file, WavFormat format, uint64_t sample_count)
    : file_(std::move(file)), format_(format), sample_count_(sample_count), remaining_(sample_count) {}

Result<WavReader> WavReader::open(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rbe"));
  if (!file) return system_error();
  struct stat status {};
  if (::fstat(::fileno(file.get()), &status) != 0) return system_error();
  if (S_ISDIR(status.st_mode)) return fail(std::make_error_code(std::errc::is_a_directory).message());
  const uint64_t file_size = static_cast<uint64_t>(status.st_size);

  std::array<unsigned char, 12> riff{};
  if (!read_exactly(file.get(), riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
      std::memcmp(riff.data() + 8, "WAVE", 4) != 0)
    return fail("not a RIFF/WAVE file");
  const uint32_t riff_size = load_le<uint32_t>(riff.data() + 4);

  std::optional<WavFormat> format;
  uint64_t offset = riff.size();
  for (;;) {
    Bytes chunk{};
    if (!read_exactly(file.get(), chunk.data(), chunk.size())) return fail("WAV has no data chunk");
    offset += chunk.size();
    const uint32_t size = load_le<uint32_t>(chunk.data() + 4);
    if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
      if (size < 16) return fail("malformed WAV format chunk");
      std::array<unsigned char, 40> body{};
      const std::size_t take = std::min<std::size_t>(size, body.size());
      if (!read_exactly(file.get(), body.data(), take)) return fail("malformed WAV format chunk");
      MINUTARI_TRY_CTX(parsed, parse_format(std::span(body.data(), take)), "read WAV format");
      format = parsed;
    } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
      if (!format) return fail("WAV data comes before its format");
      const uint64_t available = file_size > offset ? file_size - offset : 0;
      const bool size_known = size != 0 && size != std::numeric_limits<uint32_t>::max() && size <= available &&
                              !left_unfinished(riff_size, offset + size, file_size);
      const uint64_t bytes = size_known ? size : available;
      const uint64_t frame_bytes = uint64_t{format->channels} * (format->bits_per_sample / 8);
      return WavReader(std::move(file), *format, bytes / frame_bytes * format->channels);
    }
    // Chunks are padded to an even length.
    const uint64_t next = offset + size + (size & 1);
    if (next > file_size) return fail("WAV has no data chunk");
    if (::fseeko(file.get(), static_cast<off_t>(next), SEEK_SET) != 0) return system_error();
    offset = next;
  }
}

Status WavReader::check_i16() const {
  if (format_.kind == SampleKind::integer && format_.bits_per_sample == 16) return {};
  return fail(fmt::format("cannot read {}/{} bits samples as 16-bit integers", sample_kind_name(format_.kind),
                          format_.bits_per_sample));
}

Result<std::size_t> WavReader::read_i16(std::span<int16_t> out) {
  if (auto checked = check_i16(); !checked) return std::unexpected(std::move(checked.error()));
  const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(out.size(), remaining_));
  if (count == 0) return 0;
  const std::size_t read = std::fread(out.data(), sizeof(int16_t), count, file_.get());
  if (read != count) {
    if (std::ferror(file_.get())) return system_error();
    return fail("WAV data ends early");
  }
  remaining_ -= count;
  return count;
}

Result<std::vector<int16_t>> WavReader::read_all_i16() {
  if (auto checked = check_i16(); !checked) return std::unexpected(std::move(checked.error()));
  std::vector<int16_t> samples(static_cast<std::size_t>(remaining_));
  auto read = read_i16(samples);
  if (!read) return std::unexpected(std::move(read.error()));
  return samples;
}

}  // namespace minutari::audio
