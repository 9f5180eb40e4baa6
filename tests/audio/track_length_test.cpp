// A track's length read from its Ogg framing: exactly the frames written, counted from the stream's first
// sample; a stream whose first sample lies far from granule zero has no length to trust.
#include "core/audio/track_length.hpp"

#include "tests/support/opus_track.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace minutari::test {
namespace {

TEST(OpusTrackFrames, AreTheFramesWrittenWithoutThePreSkip) {
  TempDir folder;
  // 4.996 s lies 4 ms short of a whole second: the encoder's 312 frames of pre-skip would carry it past.
  for (const std::size_t frames : {std::size_t{960}, std::size_t{48'000}, std::size_t{239'808}, std::size_t{300'001}}) {
    SCOPED_TRACE(frames);
    const auto track = folder / "t.opus";
    write_tone_track(track, frames);
    EXPECT_EQ(audio::opus_track_frames(track), frames);
  }
}

TEST(OpusTrackFrames, CountFromTheStreamsFirstSampleAndTrustNoneFarFromGranuleZero) {
  TempDir folder;
  const auto track = folder / "t.opus";
  write_tone_track(track, 480'000);  // pages enough that the first audio page is not the last
  shift_audio_granules(track, 960);
  EXPECT_EQ(audio::opus_track_frames(track), 480'000u) << "a stream starting 20 ms on";
  shift_audio_granules(track, 480'000 - 960);
  EXPECT_EQ(audio::opus_track_frames(track), std::nullopt) << "a stream starting 10 s on";
}

}  // namespace
}  // namespace minutari::test
