#include "core/audio/aec.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "core/audio/level.hpp"
#include "core/log.hpp"
#include "tests/support/echo_meeting.hpp"
#include "tests/support/temp_dir.hpp"

namespace minutari::audio::aec {
namespace {

TEST(CancelEcho, RemovesDelayedRoomEchoAndKeepsTheNearEndTalker) {
  test::TempDir folder;
  const auto meeting = test::make_echo_meeting(folder.path(), 1);
  auto cleaned = cancel_echo(meeting.microphone, meeting.system);
  ASSERT_TRUE(cleaned) << cleaned.error().text();
  ASSERT_EQ(cleaned->size(), meeting.microphone.size());
  EXPECT_GE(test::reduction_db(meeting.microphone, *cleaned, meeting.echo_only), 15.0);
  EXPECT_LT(std::fabs(test::reduction_db(meeting.microphone, *cleaned, meeting.near_only)), 1.0);
}

TEST(CancelEcho, KeepsCancellingThroughALongMeetingWithDrift) {
  // One canceller instance fades after about six minutes (to 4 dB by the ninth); the last minutes show that
  // the hand-over to fresh instances works.
  test::TempDir folder;
  const auto meeting = test::make_echo_meeting(folder.path(), 10, 1700);
  auto cleaned = cancel_echo(meeting.microphone, meeting.system);
  ASSERT_TRUE(cleaned) << cleaned.error().text();
  for (std::size_t minute = 7; minute < 10; ++minute) {
    std::vector<bool> this_minute(meeting.echo_only.size(), false);
    for (std::size_t i = minute * 60 * 16000; i < (minute + 1) * 60 * 16000; ++i) {
      this_minute[i] = meeting.echo_only[i];
    }
    EXPECT_GE(test::reduction_db(meeting.microphone, *cleaned, this_minute), 15.0) << "minute " << minute;
  }
  EXPECT_LT(std::fabs(test::reduction_db(meeting.microphone, *cleaned, meeting.near_only)), 1.0);
}

TEST(CancelEcho, StretchesRunSideBySideGiveTheWholeRunSampleForSample) {
  // Eight minutes take three canceller instances: two threads cut the meeting at one hand-over, three at both.
  test::TempDir folder;
  const auto meeting = test::make_echo_meeting(folder.path(), 8, 1700);
  const auto whole = cancel_echo(meeting.microphone, meeting.system, 1);
  ASSERT_TRUE(whole) << whole.error().text();
  for (const unsigned threads : {2u, 3u}) {
    const auto cut = cancel_echo(meeting.microphone, meeting.system, threads);
    ASSERT_TRUE(cut) << cut.error().text();
    ASSERT_EQ(cut->size(), whole->size());
    const auto [differs, _] = std::mismatch(cut->begin(), cut->end(), whole->begin());
    EXPECT_EQ(differs, cut->end()) << threads << " threads: first difference at sample " << (differs - cut->begin());
  }
}

TEST(CancelEcho, EmptyMicrophoneGivesEmptyResultWithoutLogging) {
  log::init_logging();
  ::testing::internal::CaptureStdout();
  auto cleaned = cancel_echo({}, std::vector<float>(16000, 0.3f));
  const std::string logged = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(cleaned) << cleaned.error().text();
  EXPECT_TRUE(cleaned->empty());
  EXPECT_EQ(logged, "");
}

TEST(CancelEcho, WithoutReferenceShiftsNothingAndKeepsTheLength) {
  log::init_logging();
  const std::vector<float> microphone(1000, 0.25f);
  ::testing::internal::CaptureStdout();
  auto cleaned = cancel_echo(microphone, {});
  const std::string logged = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(cleaned) << cleaned.error().text();
  EXPECT_EQ(cleaned->size(), microphone.size());
  EXPECT_THAT(logged, ::testing::HasSubstr("aec: no confident delay profile, zero shift"));
}

TEST(CancelEcho, LogsTheDriftProfile) {
  log::init_logging();
  std::mt19937 source(3);
  std::normal_distribution<float> gauss(0.0f, 0.1f);
  std::vector<float> system(400000);
  for (float& x : system) x = gauss(source);
  std::vector<float> microphone(system.size(), 0.0f);
  for (std::size_t t = 800; t < microphone.size(); ++t) microphone[t] = 0.5f * system[t - 800];
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(cancel_echo(microphone, system));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(),
              ::testing::HasSubstr("aec: drift profile 2 anchors, 800 → 800 samples (50 → 50 ms)"));
}

TEST(CancelEcho, ShortAndBrokenInputKeepTheirLengthAndGiveFiniteAudio) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> hundred(100, 0.1f);
  std::vector<float> broken(48000, 0.1f);
  broken[5] = nan;
  broken[20000] = inf;
  std::vector<float> broken_system(48000, nan);
  struct Case {
    std::vector<float> microphone, system;
  };
  for (const Case& c : {Case{hundred, hundred}, Case{hundred, {}}, Case{broken, broken_system}, Case{broken, broken}}) {
    auto cleaned = cancel_echo(c.microphone, c.system);
    ASSERT_TRUE(cleaned) << cleaned.error().text();
    ASSERT_EQ(cleaned->size(), c.microphone.size());
    for (float x : *cleaned) ASSERT_TRUE(std::isfinite(x));
  }
}

struct GainCase {
  float microphone_peak;
  float system_peak;
  float expected_gain;
};

class ReferenceLevel : public ::testing::TestWithParam<GainCase> {};

TEST_P(ReferenceLevel, IsRaisedOnlyTowardsALouderMicrophone) {
  const GainCase& c = GetParam();
  const std::vector<float> microphone = {0.0f, -c.microphone_peak, std::numeric_limits<float>::quiet_NaN()};
  const std::vector<float> system = {c.system_peak / 2, -c.system_peak, 0.0f, c.system_peak / 4};
  const auto reference = level_matched_reference(microphone, system);
  ASSERT_EQ(reference.size(), system.size());
  for (std::size_t i = 0; i < system.size(); ++i) {
    EXPECT_FLOAT_EQ(reference[i], std::clamp(system[i] * c.expected_gain, -1.0f, 1.0f)) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ReferenceLevel,
                         ::testing::Values(GainCase{0.5f, 1e-4f, 1.0f},     // system at the silence floor
                                           GainCase{0.5f, 0.5f, 1.0f},      // not quieter than the microphone
                                           GainCase{0.3f, 0.6f, 1.0f},      // louder: never lowered
                                           GainCase{0.201f, 0.2f, 1.0f},    // ratio 1.005: below the threshold
                                           GainCase{0.4f, 0.2f, 2.0f},      //
                                           GainCase{4.0f, 0.2f, 8.0f}));    // ratio 20: limited to 8, -1.6 clamps

}  // namespace
}  // namespace minutari::audio::aec
