#include "core/audio/resample.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace minutari::audio {

namespace {

constexpr int taps = 256;
// Taps run from centre - 128 to centre + 127.
constexpr int taps_before = taps / 2;
// An output is emitted once the input reaches this far past its centre (the length rule above).
constexpr int lookahead = 129;
constexpr int factor = 3;
constexpr int first_centre = 3;

using Kernel = std::array<float, taps>;

Kernel make_kernel() {
  constexpr double cutoff = 0.95 / factor;  // of the input's Nyquist frequency
  constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
  constexpr double pi = std::numbers::pi;
  std::array<double, taps> values{};
  double sum = 0.0;
  for (int j = 0; j < taps; ++j) {
    const double x = j - taps_before;
    const double phase = 2.0 * pi * j / taps;
    const double window = a0 - a1 * std::cos(phase) + a2 * std::cos(2 * phase) - a3 * std::cos(3 * phase);
    const double sinc = x == 0 ? 1.0 : std::sin(pi * cutoff * x) / (pi * cutoff * x);
    values[j] = sinc * window * window;
    sum += values[j];
  }
  Kernel kernel{};
  // Unit gain at 0 Hz.
  for (int j = 0; j < taps; ++j) kernel[j] = static_cast<float>(values[j] / sum);
  return kernel;
}

const Kernel& kernel() {
  static const Kernel instance = make_kernel();
  return instance;
}

// Output i is the dot product of the kernel with the input from factor * i on. Eight running sums let the
// compiler keep the loop in vector registers; processors with AVX2 hold all eight in one, and every build
// sums in the same order, so the samples do not depend on the processor.
__attribute__((target_clones("avx2", "default"))) void filter(const float* input, std::span<float> output) {
  const Kernel& weights = kernel();
  constexpr int lanes = 8;
  for (float& out : output) {
    std::array<float, lanes> sums{};
    for (int j = 0; j < taps; j += lanes)
      for (int lane = 0; lane < lanes; ++lane) sums[lane] += input[j + lane] * weights[j + lane];
    float total = 0.0f;
    for (float sum : sums) total += sum;
    out = total;
    input += factor;
  }
}

}  // namespace

Downsampler48kTo16k::Downsampler48kTo16k(long long first_output)
    : first_(first_centre + factor * first_output - taps_before), next_output_(first_output) {
  if (first_ < 0) {
    pending_.assign(static_cast<std::size_t>(-first_), 0.0f);
  }
}

long long Downsampler48kTo16k::input_from() const { return std::max(0LL, first_ + static_cast<long long>(pending_.size())); }

std::size_t Downsampler48kTo16k::outputs_before(long long end) const {
  const long long after_next = end - (first_centre + factor * next_output_) - lookahead;
  return after_next > 0 ? static_cast<std::size_t>((after_next + factor - 1) / factor) : 0;
}

void Downsampler48kTo16k::push(std::span<const float> input, std::vector<float>& output) {
  const std::size_t before = output.size();
  output.resize(before + outputs_before(first_ + static_cast<long long>(pending_.size() + input.size())));
  push(input, std::span(output).subspan(before));
}

std::size_t Downsampler48kTo16k::push(std::span<const float> input, std::span<float> output) {
  pending_.insert(pending_.end(), input.begin(), input.end());
  const long long centre = first_centre + factor * next_output_;
  const std::size_t written = std::min(outputs_before(first_ + static_cast<long long>(pending_.size())), output.size());
  filter(pending_.data() + (centre - taps_before - first_), output.first(written));
  next_output_ += static_cast<long long>(written);
  const long long keep_from = centre + factor * static_cast<long long>(written) - taps_before;
  pending_.erase(pending_.begin(), pending_.begin() + (keep_from - first_));
  first_ = keep_from;
  return written;
}

std::vector<float> resample_48k_to_16k(std::span<const float> input) {
  std::vector<float> output;
  output.reserve(input.size() / factor);
  Downsampler48kTo16k downsampler;
  downsampler.push(input, output);
  return output;
}

}  // namespace minutari::audio
