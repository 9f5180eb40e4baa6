#pragma once

#include "core/audio/output_file.hpp"
#include "core/error.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <system_error>

namespace minutari::audio {

// The header of a 16-bit integer PCM WAV holding `data_bytes` of samples: 44 bytes (plain format chunk) for
// one or two channels, 68 bytes (extensible format chunk) for more. Without a length both sizes are 0; sizes
// that do not fit the header's 32-bit fields are written as their largest value. Readers take either as "up
// to the end of the file".
struct WavHeader {
  std::array<std::byte, 68> bytes{};
  std::size_t size = 0;

  std::span<const std::byte> view() const { return {bytes.data(), size}; }
};
WavHeader wav_header_i16(uint32_t sample_rate, uint16_t channels, std::optional<uint64_t> data_bytes);

// Appends interleaved 16-bit samples to a WAV file as they arrive, for a recording whose length is not
// known in advance. The header goes out at once with both sizes 0 (a reader takes that as "up to the end of
// the file", so an interrupted recording keeps its audio), gets the sizes written so far every 2 s of audio
// and its real sizes in `finish`. A file past 4 GiB keeps both sizes at their largest value, which readers
// take as "up to the end of the file" too.
//
// The append calls are meant for a real-time audio callback: they copy into a fixed 8192-byte buffer inside
// the writer and write it out once it holds 100 ms of audio (or is full), so a killed process loses at most
// that; no allocation, no lock and no logging. A failed write
// loses the samples of that buffer only; the next append goes on after the last good write. Not
// thread-safe: callers that share a writer between threads guard it themselves.
class WavWriter {
 public:
  static constexpr std::size_t buffer_bytes = 8192;

  // Writes the header for this rate and channel count (at least 1) into a freshly created file.
  static Result<WavWriter> begin(OutputFile file, uint32_t sample_rate, uint16_t channels);

  WavWriter(WavWriter&& other) noexcept;
  WavWriter& operator=(WavWriter&& other) noexcept;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  // A writer dropped without `finish` is finished here; its errors are lost.
  ~WavWriter();

  // Interleaved samples; a count that is not a whole number of frames is the caller's business.
  std::error_code append_i16(std::span<const int16_t> samples);
  // Float samples stored as 16-bit (see i16_from_f32).
  std::error_code append_f32(std::span<const float> samples);
  // `count` zero samples.
  std::error_code append_silence(std::size_t count);

  // Writes out the buffer, fills in the header's sizes and closes the file. Later calls do nothing.
  Status finish();

 private:
  WavWriter(OutputFile file, uint32_t sample_rate, uint16_t channels, std::size_t header_size);
  template <class Fill>
  std::error_code append(std::size_t count, Fill fill);
  std::error_code flush();

  OutputFile file_;
  uint32_t sample_rate_;
  uint16_t channels_;
  std::size_t header_size_;
  uint64_t flush_bytes_;
  uint64_t header_every_bytes_;
  uint64_t data_bytes_ = 0;
  // What the header's sizes said at their last update.
  uint64_t header_bytes_ = 0;
  bool lost_writes_ = false;
  bool finished_ = false;
  std::size_t buffered_ = 0;
  std::array<std::byte, buffer_bytes> buffer_;
};

}  // namespace minutari::audio
