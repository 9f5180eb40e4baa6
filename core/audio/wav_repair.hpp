#pragma once

#include "core/audio/wav_format.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <filesystem>

namespace minutari::audio {

struct RepairedWav {
  WavFormat format;
  uint64_t frames = 0;

  double seconds() const { return format.sample_rate == 0 ? 0.0 : static_cast<double>(frames) / format.sample_rate; }
};

// Brings the header of a 16-bit WAV that a recording left behind in line with the samples the file really
// holds (sizes still 0, or last updated before the process ended), and tells what it holds. Running it again
// changes nothing. A file laid out otherwise than the recorders write it is only read, never rewritten.
Result<RepairedWav> repair_wav_header(const std::filesystem::path& file);

// Repairs the header as above, then lengthens the samples with silence to `seconds` when they are shorter;
// what it holds afterwards. A file laid out otherwise than the recorders write it is left as it is.
Result<RepairedWav> extend_with_silence(const std::filesystem::path& file, double seconds);

}  // namespace minutari::audio
