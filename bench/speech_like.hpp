#pragma once

// A voice-like test signal for the benchmarks that time an hour of a meeting's audio. Header-only.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace minutari::bench {

// A voice-like signal: a pulse train at a wandering pitch through two moving formant resonators, shaped into
// syllables and phrases with pauses, over a little noise.
class SpeechLike {
 public:
  static constexpr int rate = 48000;

  // Voices of different seeds differ in formants and noise.
  explicit SpeechLike(uint32_t seed = 42) : random_(seed) {}

  float next() {
    const double t = static_cast<double>(n_++) / rate;
    const double pitch = 140 + 40 * std::sin(2 * std::numbers::pi * 0.3 * t) + 15 * std::sin(2 * std::numbers::pi * 5 * t);
    phase_ += pitch / rate;
    double source = 0;
    if (phase_ >= 1.0) phase_ -= 1.0, source = 1.0;
    const double syllable = std::fmod(t, 0.25) / 0.25;
    if (syllable < 1.0 / rate * 2) retune();
    const double envelope = std::sin(std::numbers::pi * syllable) * (std::fmod(t, 7.0) < 5.5 ? 1.0 : 0.0);
    const double voiced = first_.filter(source) + 0.6 * second_.filter(source);
    return static_cast<float>(0.25 * envelope * voiced + 0.003 * noise_(random_));
  }

 private:
  struct Resonator {
    double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    void tune(double hz, double bandwidth) {
      const double r = std::exp(-std::numbers::pi * bandwidth / rate);
      a1 = 2 * r * std::cos(2 * std::numbers::pi * hz / rate);
      a2 = -r * r;
      gain = 1 - r;
    }
    double filter(double x) {
      const double y = gain * x + a1 * y1 + a2 * y2;
      y2 = y1, y1 = y;
      return y;
    }
  };
  void retune() {
    first_.tune(std::uniform_real_distribution<>(300, 900)(random_), 80);
    second_.tune(std::uniform_real_distribution<>(900, 2500)(random_), 120);
  }

  uint64_t n_ = 0;
  double phase_ = 0;
  Resonator first_, second_;
  std::mt19937 random_;
  std::normal_distribution<> noise_{0.0, 1.0};
};

}  // namespace minutari::bench
