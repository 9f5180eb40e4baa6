// The recording's own time, by which its notes and the popover's elapsed time are told, is the clock the
// tracks are timed by: a suspend in the middle of a recording moves it as far as it moves the tracks.
#include "app/recording/RecordingClock.h"
#include "tests/app/fake_core/FakeCore.h"

#include <gtest/gtest.h>

#include <atomic>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;

TEST(RecordingClock, GoesOnThroughASuspendAsTheTracksClockDoes) {
  fake::FakeCore core;
  auto& handlers = core.handlers();
  std::atomic<int64_t> slept{0};
  handlers.recording_clock_now = [&slept, boot = handlers.recording_clock_now] { return boot() + slept.load(); };
  const auto clock = RecordingClock::system();
  const auto before = clock->now();
  // The machine sleeps a minute: the boot-time clock counts it, a monotonic one would not.
  slept = std::chrono::nanoseconds(60s).count();
  EXPECT_GE(clock->now() - before, 60s);
  EXPECT_LT(clock->now() - before, 70s);
}

}  // namespace
}  // namespace minutari::app
