// Track lengths kept between reads: trusted for their period, then measured again only where the file
// changed; a full cache starts again empty.
#include "core/audio/track_length_cache.hpp"

#include "tests/support/opus_track.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace minutari::test {
namespace {

using namespace std::chrono_literals;

class TrackLengthCacheTest : public ::testing::Test {
 protected:
  std::optional<uint64_t> frames(const std::filesystem::path& track) { return cache_.frames(track.native()); }
  void wait_out_the_trust_period() { now_ += 10s; }

  TempDir folder_;
  std::chrono::steady_clock::time_point now_{};
  audio::TrackLengthCache cache_{2, 10s, [this] { return now_; }};
};

TEST_F(TrackLengthCacheTest, TrustsAnAnswerForItsPeriodThenMeasuresOnlyAChangedFileAgain) {
  const auto track = folder_ / "t.opus";
  EXPECT_EQ(frames(track), std::nullopt) << "nothing there";
  write_tone_track(track, 48'000);
  EXPECT_EQ(frames(track), std::nullopt) << "within the trust period";
  wait_out_the_trust_period();
  EXPECT_EQ(frames(track), 48'000u);

  write_tone_track(track, 96'000);
  EXPECT_EQ(frames(track), 48'000u) << "within the trust period";
  wait_out_the_trust_period();
  EXPECT_EQ(frames(track), 96'000u) << "changed: measured again";

  // Other bytes of the same size with the same time: the file looks the same and is not read again.
  const auto written = std::filesystem::last_write_time(track);
  write_bytes(track, std::vector<uint8_t>(read_bytes(track).size(), 'a'));
  std::filesystem::last_write_time(track, written);
  wait_out_the_trust_period();
  EXPECT_EQ(frames(track), 96'000u);
  write_bytes(track, std::vector<uint8_t>(100, 'a'));
  wait_out_the_trust_period();
  EXPECT_EQ(frames(track), std::nullopt) << "no Ogg framing";
}

TEST_F(TrackLengthCacheTest, TheMicrophonePlaysItsEchoCancelledTrackOnceThatIsThere) {
  const auto mic = folder_ / "b.mic.opus";
  write_tone_track(mic, 48'000);
  EXPECT_EQ(cache_.played_mic_frames(mic.native()), 48'000u);
  write_tone_track(folder_ / "b.mic.clean.opus", 96'000);
  wait_out_the_trust_period();
  EXPECT_EQ(cache_.played_mic_frames(mic.native()), 96'000u);
  EXPECT_EQ(frames(mic), 48'000u) << "the track itself";
}

TEST_F(TrackLengthCacheTest, AFullCacheStartsAgainEmpty) {
  const auto a = folder_ / "a.opus", b = folder_ / "b.opus", c = folder_ / "c.opus";
  write_tone_track(a, 48'000);
  write_tone_track(b, 96'000);
  write_tone_track(c, 144'000);
  EXPECT_EQ(frames(a), 48'000u);
  EXPECT_EQ(frames(b), 96'000u);
  write_tone_track(a, 192'000);
  EXPECT_EQ(frames(a), 48'000u) << "still held";
  EXPECT_EQ(frames(c), 144'000u);
  EXPECT_EQ(frames(a), 192'000u) << "the third file emptied the cache of two";
}

}  // namespace
}  // namespace minutari::test
