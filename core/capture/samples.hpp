#pragma once

#include <cstdint>
#include <span>

// Sample conversions of the microphone's input buffers; they run on the audio thread for every buffer.
namespace minutari::capture {

// Root mean square of the buffer, with 16-bit samples scaled by 1/32767, at most 1.0. The sum is kept in
// 32-bit float in sample order. An empty buffer has no level: callers keep the previous one.
float level_of(std::span<const int16_t> samples);
float level_of(std::span<const float> samples);

// Clamped to [-1, 1], scaled by 32767 and truncated toward zero, so -1.0 gives -32767, never -32768.
// NaN carries no signal and gives 0.
int16_t i16_from_f32(float sample);

}  // namespace minutari::capture
