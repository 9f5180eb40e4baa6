#include "core/interface/recording.hpp"

#include "core/capture/mic.hpp"
#include "core/log.hpp"
#include "tests/support/library_home.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace minutari::interface {
namespace {

TEST(RecordingServices, LastErrorKeepsTheLastFailedStartOrFinishUntilASuccess) {
  test::LibraryHome library;
  EXPECT_EQ(recording_last_error(), "");
  const auto first = recording_start();
  ASSERT_TRUE(first) << recording_last_error();
  EXPECT_EQ(recording_last_error(), "");

  EXPECT_EQ(recording_start(), std::nullopt);
  EXPECT_EQ(recording_last_error(), "recording already in progress: status=Preparing");
  EXPECT_EQ(recording_finish(), first);
  EXPECT_EQ(recording_last_error(), "");

  EXPECT_EQ(recording_finish(), std::nullopt);
  EXPECT_EQ(recording_last_error(), "no recording");
  ASSERT_TRUE(recording_start());
  EXPECT_EQ(recording_last_error(), "");
}

TEST(RecordingServices, SystemLevelIsClampedAndNotANumberIsSilence) {
  test::LibraryHome library;
  ASSERT_TRUE(recording_start()) << recording_last_error();
  const struct {
    float given;
    float stored;
  } cases[] = {{0.4F, 0.4F},
               {1.7F, 1.0F},
               {-0.2F, 0.0F},
               {std::numeric_limits<float>::quiet_NaN(), 0.0F},
               {std::numeric_limits<float>::infinity(), 1.0F},
               {-std::numeric_limits<float>::infinity(), 0.0F}};
  for (const auto& c : cases) {
    recording_update_sys_level(c.given);
    EXPECT_EQ(recording::ORCHESTRATOR().snapshot().value().sys_level, c.stored) << c.given;
  }
}

TEST(RecordingServices, FailedInputSelectionIsOnlyWrittenToStandardError) {
  test::TempDir dir;
  auto& mic = capture::recorder();
  ASSERT_TRUE(mic.start(dir / "mic.wav"));
  ::testing::internal::CaptureStderr();
  mic_select_input_device("No such microphone");
  mic_select_input_device("");
  const auto written = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(mic.capturing());
  ASSERT_TRUE(mic.stop());
  EXPECT_EQ(written, "mic_select_input_device failed: input device not found: No such microphone\n");
}

TEST(RecordingServices, VersionStartsLogging) {
  EXPECT_EQ(minutari::log::max_level.load(), minutari::log::Level::off);
  EXPECT_EQ(core_version(), "0.0.1");
  EXPECT_NE(minutari::log::max_level.load(), minutari::log::Level::off);
}

}  // namespace
}  // namespace minutari::interface
