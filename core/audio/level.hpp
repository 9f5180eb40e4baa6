#pragma once

#include <span>

namespace minutari::audio {

// Processing audio throughout the core: 16 kHz mono 32-bit floats, nominally in [-1, 1].
inline constexpr int processing_rate_hz = 16000;

// Root mean square, sqrt(sum x^2 / n), summed in 32-bit floats as every level comparison of the core expects;
// 0 for no samples. A not-a-number sample makes the result not-a-number.
float rms(std::span<const float> samples);

// Largest magnitude, starting from 0; not-a-number samples are skipped.
float peak(std::span<const float> samples);

}  // namespace minutari::audio
