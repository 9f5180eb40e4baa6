#include "core/interface/transcription.hpp"

#include "core/transcribe/state.hpp"
#include "tests/support/transcription_state.hpp"

#include <gtest/gtest.h>

namespace minutari::interface {
namespace {

TEST(TranscriptionGetters, ReadTheStateAfreshOnEveryCall) {
  const test::FreshTranscriptionStateAfter fresh;
  EXPECT_EQ(transcribe_stage(), transcribe::stage_idle);
  EXPECT_EQ(transcribe_progress(), 0.0F);
  EXPECT_EQ(transcribe_current_meeting(), std::nullopt);
  EXPECT_EQ(transcribe_current_text(), "");
  EXPECT_EQ(transcribe_last_error(), "");

  transcribe::with_state([](transcribe::TranscriptionState& state) {
    state.current_meeting = "m1";
    state.last_error = "decode failed";
  });
  transcribe::set_stage(transcribe::stage_recognising_mic);
  transcribe::set_progress(0.42F);
  transcribe::begin_track(90'000);
  transcribe::set_segment_preview(12'345, "hello there");

  EXPECT_EQ(transcribe_stage(), transcribe::stage_recognising_mic);
  EXPECT_EQ(transcribe_progress(), 0.42F);
  EXPECT_EQ(transcribe_position_ms(), 12'345);
  EXPECT_EQ(transcribe_track_total_ms(), 90'000);
  EXPECT_EQ(transcribe_current_meeting(), "m1");
  EXPECT_EQ(transcribe_current_text(), "hello there");
  EXPECT_EQ(transcribe_last_error(), "decode failed");
}

}  // namespace
}  // namespace minutari::interface
