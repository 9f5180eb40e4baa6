// The stand-in core's own behaviour where the contract tests cannot reach it: the worker's timeline
// and the call log.
#include "app/bridge/CoreRecords.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

TEST(FakeCore, WorkerKeepsTheMeetingOfItsLastJobAsTheCoreDoes) {
  fake::FakeCore core;
  ASSERT_TRUE(takeResult(ffi::transcribe_meeting("m1")).ok);
  EXPECT_FALSE(takeResult(ffi::transcribe_meeting("m1")).ok);
  EXPECT_EQ(ffi::transcribe_queue_depth(), 1U);
  EXPECT_FALSE(takeText(ffi::transcribe_current_meeting()));

  core.startNextJob();
  EXPECT_EQ(ffi::transcribe_queue_depth(), 0U);
  EXPECT_EQ(takeText(ffi::transcribe_current_meeting()), QStringLiteral("m1"));
  EXPECT_EQ(ffi::transcribe_stage(), fake::FakeCore::stagePreparing);
  EXPECT_FALSE(takeResult(ffi::transcribe_meeting("m1")).ok);

  core.setStage(4, 0.5F);
  EXPECT_EQ(ffi::transcribe_progress(), 0.5F);
  core.finishJob();
  EXPECT_EQ(ffi::transcribe_stage(), fake::FakeCore::stageDone);
  EXPECT_EQ(takeText(ffi::transcribe_current_meeting()), QStringLiteral("m1"));
  // Done, it may be queued again.
  EXPECT_TRUE(takeResult(ffi::transcribe_meeting("m1")).ok);

  ASSERT_TRUE(takeResult(ffi::library_summarize("m2")).ok);
  core.startNextJob();
  core.startNextJob();
  EXPECT_EQ(ffi::transcribe_stage(), fake::FakeCore::stageSummary);
  core.failJob("summarization is disabled in settings");
  EXPECT_EQ(takeText(ffi::transcribe_last_error()), QStringLiteral("summarization is disabled in settings"));
}

TEST(FakeCore, LogsEveryCallWithItsArgumentsAndAnswersUnscriptedCallsAsRefused) {
  fake::FakeCore core;
  ffi::recording_update_sys_level(1.5F);
  (void)takeResult(ffi::library_set_window_path("m1", "/tmp/m1.window.mp4"));
  const auto calls = core.calls();
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_EQ(calls[0].function, "recording_update_sys_level");
  EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"m1", "/tmp/m1.window.mp4"}));
  EXPECT_EQ(core.sysLevel(), 1.0F);

  const auto unscripted = takeResult(ffi::library_set_window_path("m1", "x"));
  EXPECT_FALSE(unscripted.ok);
  EXPECT_EQ(core.callCount("library_set_window_path"), 2U);
  EXPECT_EQ(fake::FakeCore::liveHandles(), 0U);
}

}  // namespace
}  // namespace minutari::app
