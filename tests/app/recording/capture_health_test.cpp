// The capture watchdog on a clock the test moves: which warning shows after how long of which silence.
#include "app/recording/CaptureHealth.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;

struct Level {
  double at;  // seconds since the start
  float sys;
  float mic;
};
struct Case {
  const char* name;
  std::vector<Level> levels;  // evaluated in order; the warnings of the last one are checked
  bool micWarning;
  bool sysWarning;
  bool recording = true;
};

CaptureHealth::Warnings run(const Case& c) {
  CaptureHealth health;
  const CaptureHealth::Instant start{};
  health.begin(start);
  CaptureHealth::Warnings shown;
  for (const auto& level : c.levels) {
    const auto now = start + std::chrono::duration_cast<CaptureHealth::Instant::duration>(
                                 std::chrono::duration<double>(level.at));
    shown = health.evaluate(c.recording, level.sys, level.mic, now, shown);
  }
  return shown;
}

TEST(CaptureHealth, WarningsFollowTheSilenceOfEachSide) {
  const Case cases[] = {
      {"mic silent for the first minute: nothing yet", {{10, 0.5F, 0}, {60, 0.5F, 0}}, false, false},
      {"mic silent past a minute", {{10, 0.5F, 0}, {60.5, 0.5F, 0}}, true, false},
      {"0.003 is not audible", {{30, 0.5F, 0.003F}, {61, 0.5F, 0.003F}}, true, false},
      {"mic heard once, then silent for long", {{1, 0.5F, 0.2F}, {200, 0.5F, 0}}, false, false},
      {"mic warning goes at the first audible tick", {{61, 0.5F, 0}, {62, 0.5F, 0.01F}}, false, false},
      {"far side never heard while the user talks", {{44, 0, 0.2F}, {45, 0, 0.2F}}, false, true},
      {"far side silent 44 s", {{0, 0.2F, 0.2F}, {44, 0, 0.2F}}, false, false},
      {"far side silent 45 s after it was heard", {{5, 0.2F, 0.2F}, {50, 0, 0.2F}}, false, true},
      {"far side and user both silent for 45 s", {{20, 0, 0.2F}, {50, 0, 0.2F}, {95, 0, 0}}, false, false},
      {"far side heard again", {{50, 0, 0.2F}, {51, 0.004F, 0.2F}}, false, false},
      {"within the grace period a warning stays", {{61, 0.5F, 0}, {62, 0.5F, 0}}, true, false},
      {"no warning outside recording", {{61, 0, 0}, {100, 0, 0.2F}}, false, false, false},
  };
  for (const auto& c : cases) {
    const auto shown = run(c);
    EXPECT_EQ(shown.mic.has_value(), c.micWarning) << c.name;
    EXPECT_EQ(shown.sys.has_value(), c.sysWarning) << c.name;
    EXPECT_EQ(shown.mic.value_or(CaptureHealth::micWarning), CaptureHealth::micWarning);
    EXPECT_EQ(shown.sys.value_or(CaptureHealth::sysWarning), CaptureHealth::sysWarning);
  }
}

TEST(CaptureHealth, TheGracePeriodKeepsWhatWasShownAndAnotherPhaseClearsIt) {
  CaptureHealth health;
  const CaptureHealth::Instant start{};
  health.begin(start);
  const CaptureHealth::Warnings shown{CaptureHealth::micWarning, CaptureHealth::sysWarning};
  // During the first 15 s whatever is shown stays, and nothing new comes.
  EXPECT_EQ(health.evaluate(true, 0, 0, start + 14s, shown), shown);
  EXPECT_EQ(health.evaluate(true, 0, 0, start + 14s, {}), CaptureHealth::Warnings{});
  EXPECT_EQ(health.evaluate(false, 0, 0, start + 14s, shown), CaptureHealth::Warnings{});
  // Before the clock starts nothing is judged.
  CaptureHealth unstarted;
  EXPECT_EQ(unstarted.evaluate(true, 0, 0, start + 100s, shown), CaptureHealth::Warnings{});
}

TEST(CaptureHealth, AStartResetsTheClockAndWhatWasHeard) {
  CaptureHealth health;
  const CaptureHealth::Instant start{};
  health.begin(start);
  health.evaluate(true, 0.5F, 0.5F, start + 1s, {});
  health.begin(start + 100s);
  EXPECT_FALSE(health.evaluate(true, 0.5F, 0, start + 160s, {}).mic);
  EXPECT_TRUE(health.evaluate(true, 0.5F, 0, start + 161s, {}).mic);
}

}  // namespace
}  // namespace minutari::app
