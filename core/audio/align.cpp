#include "core/audio/align.hpp"

#include <fftw3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <mutex>

#include "core/fftw_planner.hpp"
#include "core/audio/level.hpp"
#include "core/processors.hpp"

namespace minutari::audio::align {
namespace {

constexpr float spectral_floor = 1e-12f;

struct FftwFree {
  void operator()(void* p) const { fftwf_free(p); }
};
template <class T>
using FftwBuffer = std::unique_ptr<T[], FftwFree>;

template <class T>
FftwBuffer<T> fftw_buffer(std::size_t count) {
  return FftwBuffer<T>(static_cast<T*>(fftwf_malloc(sizeof(T) * count)));
}

class Plan {
 public:
  explicit Plan(fftwf_plan plan) : plan_(plan) {}
  ~Plan() {
    std::lock_guard lock(fftw_planner_mutex());
    fftwf_destroy_plan(plan_);
  }
  Plan(const Plan&) = delete;
  Plan& operator=(const Plan&) = delete;
  void execute() const { fftwf_execute(plan_); }

 private:
  fftwf_plan plan_;
};

template <class MakePlan>
Plan planned(MakePlan make) {
  std::lock_guard lock(fftw_planner_mutex());
  return Plan(make());
}

// Real-to-complex transform of `window` zero-padded to `size` points.
void forward(std::span<const float> window, std::size_t size, fftwf_complex* spectrum) {
  auto input = fftw_buffer<float>(size);
  const Plan plan =
      planned([&] { return fftwf_plan_dft_r2c_1d(static_cast<int>(size), input.get(), spectrum, FFTW_ESTIMATE); });
  std::copy(window.begin(), window.end(), input.get());
  std::fill(input.get() + window.size(), input.get() + size, 0.0f);
  plan.execute();
}

int64_t round_half_away(double value) { return static_cast<int64_t>(std::round(value)); }

}  // namespace

std::optional<int64_t> estimate_delay_opt(std::span<const float> microphone, std::span<const float> reference) {
  const std::size_t n = std::min({microphone.size(), reference.size(), max_window});
  const auto x = microphone.first(n);
  const auto y = reference.first(n);
  if (n == 0 || rms(x) < silence_floor || rms(y) < silence_floor) return std::nullopt;

  const std::size_t size = std::bit_ceil(n + static_cast<std::size_t>(max_lag));
  const std::size_t bins = size / 2 + 1;
  auto a = fftw_buffer<fftwf_complex>(bins);
  auto b = fftw_buffer<fftwf_complex>(bins);
  forward(x, size, a.get());
  forward(y, size, b.get());

  // Phase transform: keep only the phase of the cross-spectrum, so the correlation peak is sharp whatever
  // the spectra of speech and room.
  for (std::size_t k = 0; k < bins; ++k) {
    const std::complex<float> ak(a[k][0], a[k][1]);
    const std::complex<float> bk(b[k][0], b[k][1]);
    std::complex<float> c = ak * std::conj(bk);
    const float r = std::hypot(c.real(), c.imag());
    c = r > spectral_floor ? c / r : std::complex<float>(0.0f, 0.0f);
    a[k][0] = c.real();
    a[k][1] = c.imag();
  }

  auto correlation = fftw_buffer<float>(size);
  planned([&] {
    return fftwf_plan_dft_c2r_1d(static_cast<int>(size), a.get(), correlation.get(), FFTW_ESTIMATE);
  }).execute();

  // Non-negative lags first, so that on equal values they win, and the smaller magnitude within each side.
  float best = std::numeric_limits<float>::lowest();
  int64_t best_lag = 0;
  double sum_squares = 0.0;
  const auto consider = [&](int64_t lag, float value) {
    sum_squares += static_cast<double>(value) * value;
    if (std::fabs(value) > best) {
      best = std::fabs(value);
      best_lag = lag;
    }
  };
  for (int64_t lag = 0; lag <= max_lag; ++lag) consider(lag, correlation[static_cast<std::size_t>(lag)]);
  for (int64_t lag = 1; lag <= max_lag; ++lag) consider(-lag, correlation[size - static_cast<std::size_t>(lag)]);

  const double spread = std::sqrt(sum_squares / static_cast<double>(2 * max_lag + 1));
  if (spread > 0.0 && best / spread >= confidence_ratio) return best_lag;
  return std::nullopt;
}

DelayProfile delay_profile(std::span<const float> microphone, std::span<const float> reference) {
  const std::size_t n = std::min(microphone.size(), reference.size());
  const std::size_t anchors = (n + anchor_spacing - 1) / anchor_spacing;
  // The anchors are measured independently of one another, interleaved over the threads.
  std::vector<std::optional<int64_t>> measured(anchors);
  const std::size_t threads = std::min<std::size_t>(thread_budget(), anchors);
  run_side_by_side(threads, [&](std::size_t thread) {
    for (std::size_t index = thread; index < anchors; index += threads) {
      const std::size_t a = index * anchor_spacing;
      const std::size_t lo = a > anchor_half_window ? a - anchor_half_window : 0;
      const std::size_t hi = std::min(n, a + anchor_half_window);
      measured[index] = estimate_delay_opt(microphone.subspan(lo, hi - lo), reference.subspan(lo, hi - lo));
    }
  });
  std::vector<uint64_t> positions;
  std::vector<double> delays;
  for (std::size_t index = 0; index < anchors; ++index) {
    if (!measured[index]) continue;
    positions.push_back(index * anchor_spacing);
    delays.push_back(static_cast<double>(*measured[index]));
  }
  return smooth_and_round(positions, delays);
}

DelayProfile smooth_and_round(std::span<const uint64_t> positions, std::span<const double> delays) {
  DelayProfile profile;
  profile.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    double delay = delays[i];
    if (positions.size() >= 3 && i > 0 && i + 1 < positions.size()) {
      double three[] = {delays[i - 1], delays[i], delays[i + 1]};
      std::sort(std::begin(three), std::end(three));
      delay = three[1];
    }
    profile.push_back({positions[i], round_half_away(delay)});
  }
  return profile;
}

int64_t DelayCursor::delay_at(uint64_t position) {
  if (profile_.empty()) return 0;
  while (index_ + 1 < profile_.size() && profile_[index_ + 1].position < position) ++index_;
  if (position <= profile_.front().position) return profile_.front().delay;
  if (index_ + 1 == profile_.size()) return profile_.back().delay;
  const Anchor& from = profile_[index_];
  const Anchor& to = profile_[index_ + 1];
  const double fraction =
      static_cast<double>(position - from.position) / static_cast<double>(to.position - from.position);
  return round_half_away(static_cast<double>(from.delay) + fraction * static_cast<double>(to.delay - from.delay));
}

}  // namespace minutari::audio::align
