#include "core/transcribe/state.hpp"

#include "tests/support/transcription_state.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace minutari::transcribe {
namespace {

TEST(TranscriptionState, StartsIdleAndEmpty) {
  EXPECT_EQ(stage(), stage_idle);
  EXPECT_EQ(progress(), 0.0f);
  EXPECT_EQ(current_meeting(), std::nullopt);
  EXPECT_EQ(current_text(), "");
  EXPECT_EQ(last_error(), "");
  EXPECT_EQ(position_ms(), 0u);
  EXPECT_EQ(track_total_ms(), 0u);
}

TEST(TranscriptionState, EmptySegmentMovesPositionButKeepsPreview) {
  const test::FreshTranscriptionStateAfter fresh;
  begin_track(90'000);
  set_segment_preview(1'200, "hello there");
  set_segment_preview(2'500, "");
  EXPECT_EQ(position_ms(), 2'500u);
  EXPECT_EQ(current_text(), "hello there");
  EXPECT_EQ(track_total_ms(), 90'000u);

  begin_track(30'000);
  EXPECT_EQ(position_ms(), 0u);
  EXPECT_EQ(current_text(), "");
}

TEST(TranscriptionState, FailureKeepsProgressUntilTheNextJob) {
  const test::FreshTranscriptionStateAfter fresh;
  with_state([](TranscriptionState& s) {
    s.stage = stage_failed;
    s.last_error = "transcribe: decode mic: no such file";
  });
  set_progress(0.42f);
  EXPECT_EQ(last_error(), "transcribe: decode mic: no such file");
  EXPECT_EQ(progress(), 0.42f);
  EXPECT_EQ(stage(), stage_failed);

  with_state([](TranscriptionState& s) {
    s.stage = stage_preparing;
    s.last_error.reset();
    s.current_meeting = "m-1";
  });
  EXPECT_EQ(last_error(), "");
  EXPECT_EQ(current_meeting(), "m-1");
}

TEST(TranscriptionState, ProgressWordIsReadWholeAcrossThreads) {
  const test::FreshTranscriptionStateAfter fresh;
  std::thread writer([] {
    for (int i = 0; i <= 10'000; ++i) set_progress(static_cast<float>(i) / 10'000.0f);
  });
  for (int i = 0; i < 10'000; ++i) {
    const float seen = progress();
    ASSERT_GE(seen, 0.0f);
    ASSERT_LE(seen, 1.0f);
  }
  writer.join();
  EXPECT_EQ(progress(), 1.0f);
}

}  // namespace
}  // namespace minutari::transcribe
