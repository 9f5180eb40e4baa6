#pragma once

#include <cstdint>
#include <span>

namespace minutari::capture {

// The live level of one input buffer: the root mean square of its samples, 16-bit samples scaled by
// 1/32767, at most 1.0. The sum is kept in 32-bit float in sample order. Runs on the audio thread for every
// buffer. An empty buffer has no level: callers keep the previous one.
float level_of(std::span<const int16_t> samples);
float level_of(std::span<const float> samples);

}  // namespace minutari::capture
