#include "core/capture/samples.hpp"

#include <algorithm>
#include <cmath>

namespace minutari::capture {

namespace {

template <class Sample, class Scale>
float root_mean_square(std::span<const Sample> samples, Scale scale) {
  float sum = 0.0F;
  for (const Sample sample : samples) {
    const float value = scale(sample);
    sum += value * value;
  }
  // std::min keeps 1.0 when the mean is NaN (a NaN float sample): the meter shows full scale, never NaN.
  return std::min(1.0F, std::sqrt(sum / static_cast<float>(samples.size())));
}

}  // namespace

float level_of(std::span<const int16_t> samples) {
  return root_mean_square(samples, [](int16_t sample) { return static_cast<float>(sample) / 32767.0F; });
}

float level_of(std::span<const float> samples) {
  return root_mean_square(samples, [](float sample) { return sample; });
}

}  // namespace minutari::capture
