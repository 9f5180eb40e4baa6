#include "core/audio/mix.hpp"

#include <algorithm>
#include <limits>

namespace minutari::audio::mix {
namespace {

int16_t clamp16(int32_t value) {
  return static_cast<int16_t>(
      std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace

std::vector<int16_t> mix_two_mono(std::span<const int16_t> first, std::span<const int16_t> second) {
  std::vector<int16_t> mixed(std::max(first.size(), second.size()));
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    const int32_t a = i < first.size() ? first[i] : 0;
    const int32_t b = i < second.size() ? second[i] : 0;
    mixed[i] = clamp16(a + b);
  }
  return mixed;
}

std::vector<int16_t> downmix_to_mono(std::span<const int16_t> samples, uint16_t channels) {
  if (channels < 2) return {samples.begin(), samples.end()};
  std::vector<int16_t> mono(samples.size() / channels);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    int32_t sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += samples[i * channels + c];
    mono[i] = static_cast<int16_t>(sum / channels);
  }
  return mono;
}

}  // namespace minutari::audio::mix
