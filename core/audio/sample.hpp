#pragma once

#include <cstdint>

namespace minutari::audio {

// Float audio in [-1, 1] as a 16-bit sample: clamped, scaled by 32767 and truncated toward zero, so -1.0
// gives -32767 and -32768 never comes out of a float. NaN, which has no place in audio, becomes silence.
constexpr int16_t i16_from_f32(float sample) {
  if (sample != sample) return 0;
  const float clamped = sample > 1.0f ? 1.0f : (sample < -1.0f ? -1.0f : sample);
  return static_cast<int16_t>(clamped * 32767.0f);
}

}  // namespace minutari::audio
