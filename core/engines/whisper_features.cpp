#include "core/engines/whisper_features.hpp"

#include "core/fftw_planner.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace minutari::engines::whisper {
namespace {

constexpr int64_t frame_length = 400;  // 25 ms at 16 kHz, also the transform's size
constexpr int64_t frame_shift = 160;   // 10 ms
constexpr int64_t spectrum_bins = frame_length / 2 + 1;
constexpr int64_t most_spoken_frames = 2950;
constexpr int64_t tail_frames = 1000;
constexpr int64_t most_frames = 3000;
constexpr float sample_rate = 16000.0f;

// One mel filter: its weights from the spectrum bin `first` on.
struct Filter {
  int64_t first = 0;
  std::vector<float> weights;
};

float slaney_mel(float hz) { return hz <= 1000 ? hz * 3 / 200.0f : 15 + 14.545078505785561f * std::log(hz / 1000); }

float slaney_hz(float mel) {
  return mel <= 15 ? 200.0f / 3 * mel : 1000 * std::exp((mel - 15) * 0.06875177742094911f);
}

// Triangles evenly spaced on the Slaney mel scale from 0 Hz to Nyquist, each scaled to unit area.
std::vector<Filter> mel_filters(int bins) {
  const float bin_width = sample_rate / frame_length;
  const float mel_low = slaney_mel(0), mel_high = slaney_mel(sample_rate / 2);
  const float mel_step = (mel_high - mel_low) / static_cast<float>(bins + 1);
  std::vector<Filter> filters(bins);
  for (int bin = 0; bin < bins; ++bin) {
    const float left = slaney_hz(mel_low + static_cast<float>(bin) * mel_step);
    const float centre = slaney_hz(mel_low + static_cast<float>(bin + 1) * mel_step);
    const float right = slaney_hz(mel_low + static_cast<float>(bin + 2) * mel_step);
    Filter& filter = filters[bin];
    filter.first = -1;
    for (int64_t i = 0; i < spectrum_bins; ++i) {
      const float hz = bin_width * static_cast<float>(i);
      if (hz <= left || hz >= right) continue;
      float weight = hz <= centre ? (hz - left) / (centre - left) : (right - hz) / (right - centre);
      weight *= 2 / (right - left);
      if (filter.first < 0) filter.first = i;
      filter.weights.resize(static_cast<std::size_t>(i - filter.first + 1));
      filter.weights.back() = weight;
    }
  }
  return filters;
}

const std::vector<Filter>& filters_of(int bins) {
  static std::mutex mutex;
  static std::map<int, std::vector<Filter>> made;
  std::lock_guard lock(mutex);
  auto found = made.find(bins);
  if (found == made.end()) found = made.emplace(bins, mel_filters(bins)).first;
  return found->second;
}

std::vector<float> periodic_hann() {
  std::vector<float> window(frame_length);
  const double step = 2 * M_PI / frame_length;
  for (int64_t i = 0; i < frame_length; ++i) window[i] = static_cast<float>(0.5 - 0.5 * std::cos(step * i));
  return window;
}

struct FftwFree {
  void operator()(void* pointer) const { fftwf_free(pointer); }
};

// Made once and kept: a plan executed on other buffers of the same alignment is safe from any thread.
fftwf_plan transform_plan() {
  static const fftwf_plan plan = [] {
    std::unique_ptr<float[], FftwFree> in(static_cast<float*>(fftwf_malloc(sizeof(float) * frame_length)));
    std::unique_ptr<fftwf_complex[], FftwFree> out(
        static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * spectrum_bins)));
    std::lock_guard lock(fftw_planner_mutex());
    return fftwf_plan_dft_r2c_1d(frame_length, in.get(), out.get(), FFTW_ESTIMATE);
  }();
  return plan;
}

// The sample at `index`, reflected back into the signal beyond either end.
float reflected(std::span<const float> samples, int64_t index) {
  const auto size = static_cast<int64_t>(samples.size());
  while (index < 0 || index >= size) index = index < 0 ? -index - 1 : 2 * size - 1 - index;
  return samples[static_cast<std::size_t>(index)];
}

}  // namespace

Features whisper_features(std::span<const float> samples, int bins) {
  Features features;
  features.bins = bins;
  if (samples.empty()) return features;
  const auto& filters = filters_of(bins);
  static const std::vector<float> window = periodic_hann();

  const auto sample_count = static_cast<int64_t>(samples.size());
  const int64_t spoken = std::min((sample_count + frame_shift / 2) / frame_shift, most_spoken_frames);
  std::vector<float> mel(static_cast<std::size_t>(spoken * bins));
  std::unique_ptr<float[], FftwFree> frame(static_cast<float*>(fftwf_malloc(sizeof(float) * frame_length)));
  std::unique_ptr<fftwf_complex[], FftwFree> spectrum(
      static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * spectrum_bins)));
  std::vector<float> power(spectrum_bins);
  for (int64_t f = 0; f < spoken; ++f) {
    // Centred on sample f * shift + shift / 2.
    const int64_t first = f * frame_shift + frame_shift / 2 - frame_length / 2;
    for (int64_t s = 0; s < frame_length; ++s) frame[s] = reflected(samples, first + s) * window[s];
    fftwf_execute_dft_r2c(transform_plan(), frame.get(), spectrum.get());
    for (int64_t i = 0; i < spectrum_bins; ++i) {
      power[i] = spectrum[i][0] * spectrum[i][0] + spectrum[i][1] * spectrum[i][1];
    }
    for (int bin = 0; bin < bins; ++bin) {
      const Filter& filter = filters[bin];
      float energy = 0;
      for (std::size_t k = 0; k < filter.weights.size(); ++k) energy += filter.weights[k] * power[filter.first + k];
      mel[f * bins + bin] = energy;
    }
  }

  float loudest = -std::numeric_limits<float>::infinity();
  for (float& value : mel) {
    value = std::log10(std::max(value, 1e-10f));
    loudest = std::max(loudest, value);
  }
  const float floor = loudest - 8.0f;
  for (float& value : mel) value = (std::max(value, floor) + 4.0f) / 4.0f;

  features.spoken_frames = spoken;
  features.frames = std::min(spoken + tail_frames, most_frames);
  features.values.assign(static_cast<std::size_t>(bins * features.frames), 0.0f);
  for (int64_t f = 0; f < spoken; ++f) {
    for (int bin = 0; bin < bins; ++bin) features.values[bin * features.frames + f] = mel[f * bins + bin];
  }
  return features;
}

}  // namespace minutari::engines::whisper
