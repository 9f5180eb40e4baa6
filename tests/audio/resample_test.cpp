#include "core/audio/resample.hpp"

#include "tests/support/audio_signals.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace minutari::test {
namespace {

using audio::resample_48k_to_16k;

TEST(Resample, OutputLengthLeavesTheUnflushedEndOut) {
  struct Case {
    std::size_t in, out;
  };
  for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{132, 0}, Case{133, 1}, Case{135, 1}, Case{136, 2},
                        Case{48000, 15956}, Case{48001, 15957}}) {
    EXPECT_EQ(resample_48k_to_16k(std::vector<float>(c.in, 0.25f)).size(), c.out) << c.in << " input samples";
  }
}

TEST(Resample, OutputIsCentredOnInputSample3kPlus3) {
  for (std::size_t k : {0u, 1u, 100u}) {
    std::vector<float> impulse(2000, 0.0f);
    impulse[3 * k + 3] = 1.0f;
    const auto out = resample_48k_to_16k(impulse);
    const auto peak = std::max_element(out.begin(), out.end(), [](float a, float b) { return std::abs(a) < std::abs(b); });
    EXPECT_EQ(peak - out.begin(), static_cast<std::ptrdiff_t>(k));
    // The kernel is symmetric about its centre.
    if (k > 0) {
      EXPECT_NEAR(out[k - 1], out[k + 1], 1e-6);
    }
  }
}

TEST(Resample, FeedingInPiecesGivesTheSameSamples) {
  const auto input = tone_f32(20000, 1234, 0.7, 48000);
  const auto whole = resample_48k_to_16k(input);
  std::mt19937 random(7);
  audio::Downsampler48kTo16k downsampler;
  std::vector<float> pieces;
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t take = std::min<std::size_t>(input.size() - at, random() % 1000);
    downsampler.push(std::span(input).subspan(at, take), pieces);
    at += take;
  }
  EXPECT_EQ(pieces, whole);
}

// The filter's response at a few frequencies: flat in the pass band, half amplitude at the 7.6 kHz cutoff,
// and nothing that would fold back below 8 kHz.
TEST(Resample, PassBandCutoffAndStopBand) {
  struct Case {
    double hz;
    double min_db, max_db;
  };
  for (const Case& c : {Case{100, -0.01, 0.01}, Case{1000, -0.01, 0.01}, Case{6000, -0.1, 0.01},
                        Case{7600, -6.3, -5.7}, Case{9000, -400, -60}, Case{12000, -400, -60}, Case{20000, -400, -60}}) {
    const double amplitude = 0.5;
    const auto out = resample_48k_to_16k(tone_f32(48000, c.hz, amplitude, 48000));
    // Away from both ends, where the filter sees only the tone.
    const auto middle = std::span(out).subspan(1000, out.size() - 2000);
    const double level = decibels(rms(middle) / (amplitude / std::sqrt(2.0)));
    EXPECT_GE(level, c.min_db) << c.hz << " Hz";
    EXPECT_LE(level, c.max_db) << c.hz << " Hz";
  }
}

}  // namespace
}  // namespace minutari::test
