#pragma once

#include "core/audio/wav_format.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace minutari::audio {

// Reads a RIFF/WAVE file: the format of any integer or float PCM file (plain or extensible format chunk),
// the samples of 16-bit integer ones, in order.
//
// The data chunk's declared size is trusted only when it is neither 0 nor its largest value, fits the file,
// and the header was finished; otherwise the samples run to the end of the file. A header counts as left
// unfinished when the RIFF chunk ends exactly where the data chunk does while the file holds more. A
// recording that was never finished (sizes still 0), one that crashed between two updates of its header,
// or one longer than the header can count is thus read whole. The data ends at the last whole frame.
class WavReader {
 public:
  // Errors: the system's text when the file cannot be opened, or what is wrong with its header.
  static Result<WavReader> open(const std::filesystem::path& file);

  const WavFormat& format() const { return format_; }
  // Samples (frames × channels) in the data chunk, read or not.
  uint64_t sample_count() const { return sample_count_; }

  // Reads the next samples into `out`, as many as fit and remain; 0 at the end. Only for 16-bit integer files.
  Result<std::size_t> read_i16(std::span<int16_t> out);
  // Every sample not read yet.
  Result<std::vector<int16_t>> read_all_i16();

 private:
  struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  WavReader(std::unique_ptr<std::FILE, CloseFile> file, WavFormat format, uint64_t sample_count);
  Status check_i16() const;

  std::unique_ptr<std::FILE, CloseFile> file_;
  WavFormat format_;
  uint64_t sample_count_;
  uint64_t remaining_;
};

}  // namespace minutari::audio
