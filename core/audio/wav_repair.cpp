#include "core/audio/wav_repair.hpp"

#include "core/audio/output_file.hpp"
#include "core/audio/wav_reader.hpp"
#include "core/audio/wav_writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <span>
#include <vector>

namespace minutari::audio {

namespace {

// The header as the recorders write it, with both size fields cleared: what stays the same however long
// the file is.
std::array<std::byte, 68> without_sizes(const WavHeader& header) {
  std::array<std::byte, 68> bytes = header.bytes;
  std::fill_n(bytes.begin() + 4, 4, std::byte{0});
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(header.size) - 4, 4, std::byte{0});
  return bytes;
}

Result<std::array<std::byte, 68>> read_header(const std::filesystem::path& file, std::size_t size) {
  std::array<std::byte, 68> bytes{};
  std::ifstream in(file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return fail("WAV header cut short");
  return bytes;
}

}  // namespace

Result<RepairedWav> repair_wav_header(const std::filesystem::path& file) {
  auto reader = WavReader::open(file);
  if (!reader) return std::unexpected(std::move(reader.error()).context("read " + file.string()));
  RepairedWav found{.format = reader->format(), .frames = reader->sample_count() / reader->format().channels};
  if (found.format.kind != SampleKind::integer || found.format.bits_per_sample != 16) return found;

  const uint64_t data_bytes = found.frames * found.format.channels * 2;
  const WavHeader sized = wav_header_i16(found.format.sample_rate, found.format.channels, data_bytes);
  MINUTARI_TRY_CTX(present, read_header(file, sized.size), "read " + file.string());
  if (std::equal(sized.bytes.begin(), sized.bytes.begin() + static_cast<std::ptrdiff_t>(sized.size), present.begin()))
    return found;
  const WavHeader unsized = wav_header_i16(found.format.sample_rate, found.format.channels, std::nullopt);
  std::fill(present.begin() + static_cast<std::ptrdiff_t>(sized.size), present.end(), std::byte{0});
  if (without_sizes(unsized) != without_sizes(WavHeader{.bytes = present, .size = sized.size})) return found;

  MINUTARI_TRY_CTX(output, OutputFile::open_existing(file), "repair " + file.string());
  if (auto code = output.write_at(0, sized.view())) return std::unexpected(error_from(code).context("repair " + file.string()));
  if (auto code = output.close()) return std::unexpected(error_from(code).context("repair " + file.string()));
  return found;
}

Result<RepairedWav> extend_with_silence(const std::filesystem::path& file, double seconds) {
  auto repaired = repair_wav_header(file);
  if (!repaired) return repaired;
  const RepairedWav found = *repaired;
  const auto frames = static_cast<uint64_t>(std::llround(seconds * found.format.sample_rate));
  if (found.frames >= frames || found.format.kind != SampleKind::integer || found.format.bits_per_sample != 16) return found;
  const uint64_t frame_bytes = found.format.channels * uint64_t{2};
  // After the last whole frame: a frame the process was cut off in the middle of writing goes.
  uint64_t at = wav_header_i16(found.format.sample_rate, found.format.channels, std::nullopt).size + found.frames * frame_bytes;
  const uint64_t end = at + (frames - found.frames) * frame_bytes;
  const std::vector<std::byte> silence(std::min<uint64_t>(end - at, uint64_t{1} << 20), std::byte{0});
  MINUTARI_TRY_CTX(output, OutputFile::open_existing(file), "extend " + file.string());
  for (; at < end; at += silence.size()) {
    const auto count = static_cast<std::size_t>(std::min<uint64_t>(end - at, silence.size()));
    if (auto code = output.write_at(at, std::span(silence).first(count)))
      return std::unexpected(error_from(code).context("extend " + file.string()));
  }
  if (auto code = output.close()) return std::unexpected(error_from(code).context("extend " + file.string()));
  return repair_wav_header(file);
}

}  // namespace minutari::audio
