#include "core/audio/level.hpp"

#include <cmath>

namespace minutari::audio {

float rms(std::span<const float> samples) {
  if (samples.empty()) return 0.0f;
  float sum = 0.0f;
  for (float x : samples) sum += x * x;
  return std::sqrt(sum / static_cast<float>(samples.size()));
}

float peak(std::span<const float> samples) {
  float largest = 0.0f;
  for (float x : samples) {
    // The comparison is false for not-a-number, which is how those samples are skipped.
    if (std::fabs(x) > largest) largest = std::fabs(x);
  }
  return largest;
}

}  // namespace minutari::audio
