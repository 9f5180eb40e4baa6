#include "core/transcribe/callbacks.hpp"

#include "core/transcribe/state.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace minutari::transcribe::whisper {
namespace {

TEST(RecognitionCallbacks, ProgressFillsEachPassShare) {
  const std::vector<std::pair<int, float>> mic = {{0, 0.1f}, {50, 0.325f}, {100, 0.55f}, {150, 0.55f}, {-5, 0.1f}};
  for (const auto& [percent, stored] : mic) {
    mic_progress()(percent);
    EXPECT_FLOAT_EQ(progress(), stored) << percent;
  }
  const std::vector<std::pair<int, float>> other = {{0, 0.55f}, {20, 0.64f}, {100, 1.0f}, {101, 1.0f}};
  for (const auto& [percent, stored] : other) {
    other_side_progress()(percent);
    EXPECT_FLOAT_EQ(progress(), stored) << percent;
  }
}

TEST(RecognitionCallbacks, OtherSidePreviewShowsTheNewestValidSegmentAtItsEnd) {
  const auto preview = other_side_preview();
  preview("  Hello there.\n", 1000, 2500);
  EXPECT_EQ(current_text(), "Hello there.");
  EXPECT_EQ(position_ms(), 2500u);

  preview("bad \xff text", 3000, 4000);  // not announced at all
  EXPECT_EQ(current_text(), "Hello there.");
  EXPECT_EQ(position_ms(), 2500u);

  preview(" \t", 4000, 5000);  // empty once trimmed: moves the position, keeps the text
  EXPECT_EQ(current_text(), "Hello there.");
  EXPECT_EQ(position_ms(), 5000u);
}

TEST(RecognitionCallbacks, MicPreviewPlacesTheSegmentOnTheMicrophoneTrack) {
  // Speech at 1..2 s and 5..6 s of the track, compacted with 200 ms of silence after each span.
  const auto preview = mic_preview({{0, 16000, 16000}, {19200, 80000, 16000}});
  const std::vector<std::pair<int64_t, uint64_t>> cases = {{500, 1500}, {1000, 2000}, {1300, 5100}, {3000, 6000}};
  for (const auto& [compact_end, track_position] : cases) {
    preview("words", 0, compact_end);
    EXPECT_EQ(position_ms(), track_position) << compact_end;
  }
  preview("\xc3 broken", 0, 500);
  EXPECT_EQ(position_ms(), 6000u);
}

}  // namespace
}  // namespace minutari::transcribe::whisper
