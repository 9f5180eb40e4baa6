#include "core/audio/align.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace minutari::audio::align {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

std::vector<float> noise(std::size_t length, unsigned seed) {
  std::mt19937 source(seed);
  std::normal_distribution<float> gauss(0.0f, 0.1f);
  std::vector<float> samples(length);
  for (float& x : samples) x = gauss(source);
  return samples;
}

// The reference heard `delay` samples later (earlier when negative) in the microphone.
std::vector<float> shifted(const std::vector<float>& reference, int64_t delay) {
  std::vector<float> microphone(reference.size(), 0.0f);
  for (std::size_t t = 0; t < microphone.size(); ++t) {
    const int64_t source = static_cast<int64_t>(t) - delay;
    if (source >= 0 && source < static_cast<int64_t>(reference.size())) microphone[t] = reference[source];
  }
  return microphone;
}

class DelayOfShiftedNoise : public ::testing::TestWithParam<int64_t> {};

TEST_P(DelayOfShiftedNoise, IsFoundAtEveryAnchorOverAMinute) {
  const auto reference = noise(60 * 16000, 1);
  const auto profile = delay_profile(shifted(reference, GetParam()), reference);
  EXPECT_THAT(profile, ElementsAre(Anchor{0, GetParam()}, Anchor{320000, GetParam()}, Anchor{640000, GetParam()}));
}

INSTANTIATE_TEST_SUITE_P(BothDirections, DelayOfShiftedNoise, ::testing::Values(800, -800, 0, 12000, -12000));

TEST(DelayProfile, SilentOrUnrelatedOrEmptyTracksGiveNoAnchors) {
  const std::vector<float> silence(20 * 16000, 0.0f);
  const auto loud = noise(silence.size(), 2);
  EXPECT_THAT(delay_profile(silence, silence), IsEmpty());
  EXPECT_THAT(delay_profile(loud, silence), IsEmpty());
  EXPECT_THAT(delay_profile(silence, loud), IsEmpty());
  EXPECT_THAT(delay_profile(loud, noise(silence.size(), 3)), IsEmpty());
  EXPECT_THAT(delay_profile({}, loud), IsEmpty());
}

TEST(DelayProfile, AnchorsEveryTwentySecondsOfTheShorterTrack) {
  // A 320000-sample track has only the anchor at 0 (window [0, 240000)); one more sample adds one.
  const auto reference = noise(320001, 4);
  const auto microphone = shifted(reference, 50);
  EXPECT_THAT(delay_profile(std::span(microphone).first(320000), reference), ElementsAre(Anchor{0, 50}));
  EXPECT_THAT(delay_profile(microphone, reference), ElementsAre(Anchor{0, 50}, Anchor{320000, 50}));
}

TEST(EstimateDelay, LagsBeyondTheSearchRangeAreNotReported) {
  const auto reference = noise(200000, 5);
  EXPECT_EQ(estimate_delay_opt(shifted(reference, 13000), reference), std::nullopt);
  EXPECT_EQ(estimate_delay_opt(shifted(reference, 300), reference), 300);
  // A silent window on either side is refused before any transform.
  std::vector<float> quiet(reference.size(), 5e-5f);
  EXPECT_EQ(estimate_delay_opt(quiet, reference), std::nullopt);
}

TEST(EstimateDelay, NotANumberSamplesGiveNoDelay) {
  auto reference = noise(50000, 6);
  auto microphone = shifted(reference, 100);
  microphone[1000] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(estimate_delay_opt(microphone, reference), std::nullopt);
}

struct SmoothingCase {
  std::vector<double> delays;
  std::vector<int64_t> expected;
};

class Smoothing : public ::testing::TestWithParam<SmoothingCase> {};

TEST_P(Smoothing, MediansInnerAnchorsOfThreeOrMoreAndRoundsHalvesAway) {
  std::vector<uint64_t> positions;
  for (std::size_t i = 0; i < GetParam().delays.size(); ++i) positions.push_back(i * anchor_spacing);
  std::vector<int64_t> delays;
  for (const Anchor& anchor : smooth_and_round(positions, GetParam().delays)) delays.push_back(anchor.delay);
  EXPECT_EQ(delays, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Smoothing,
    ::testing::Values(SmoothingCase{{100, 400, 110}, {100, 110, 110}},
                      SmoothingCase{{100, 400}, {100, 400}},  // two anchors: no smoothing
                      SmoothingCase{{7.5}, {8}},
                      SmoothingCase{{-2.5, 3, 9, -40}, {-3, 3, 3, -40}},  // medians of the unsmoothed values
                      SmoothingCase{{}, {}}));

TEST(DelayCursor, InterpolatesBetweenAnchorsAndHoldsOutside) {
  const DelayProfile profile = {{320000, 10}, {640000, 11}, {1280000, -10}, {1600000, -11}};
  DelayCursor cursor(profile);
  EXPECT_EQ(cursor.delay_at(0), 10);        // before the first anchor
  EXPECT_EQ(cursor.delay_at(320000), 10);
  EXPECT_EQ(cursor.delay_at(479999), 10);
  EXPECT_EQ(cursor.delay_at(480000), 11);   // halfway, 10.5 rounds away from zero
  EXPECT_EQ(cursor.delay_at(640000), 11);
  EXPECT_EQ(cursor.delay_at(960000), 1);    // 11 -> -10: 0.5 at the middle
  EXPECT_EQ(cursor.delay_at(1440000), -11); // -10.5 rounds away from zero
  EXPECT_EQ(cursor.delay_at(1600000), -11);
  EXPECT_EQ(cursor.delay_at(99999999), -11);  // after the last anchor
}

TEST(DelayCursor, EmptyProfileMeansNoShift) {
  const DelayProfile profile;
  DelayCursor cursor(profile);
  EXPECT_EQ(cursor.delay_at(0), 0);
  EXPECT_EQ(cursor.delay_at(123456), 0);
}

}  // namespace
}  // namespace minutari::audio::align
