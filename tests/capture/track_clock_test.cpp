// The microphone track's clock on arrivals the test times: 16-bit mono fragments of 20 ms, each captured in
// the 20 ms before its time on the meeting's clock, reaching the recorder at pace, in a burst after a stall,
// or never. Each fragment must land where the meeting's clock puts it, and silence only where audio is
// missing.
#include "core/capture/track_clock.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace minutari::capture {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t rate = 48000;
constexpr size_t fragment_frames = rate / 50;
constexpr double fragment_seconds = 0.02;

TrackClock::Instant instant(double seconds) {
  return std::chrono::duration_cast<TrackClock::Instant>(std::chrono::duration<double>(seconds)) + 5h;
}

double seconds(uint64_t frames) { return static_cast<double>(frames) / rate; }

// A track of the clock's output: where each fragment landed (a reported gap lands as -1), the silences.
struct Track {
  TrackClock clock{rate, sizeof(int16_t)};
  std::map<int, uint64_t> landed;
  std::vector<std::pair<uint64_t, uint64_t>> silences;
  uint64_t frames = 0;
  TrackClock::Output out{.audio =
                             [this](const void* data, size_t bytes) {
                               const int index = data == nullptr ? -1 : *static_cast<const int16_t*>(data);
                               landed[index] = frames;
                               frames += bytes / sizeof(int16_t);
                             },
                         .silence =
                             [this](uint64_t at_frame, uint64_t count) {
                               EXPECT_EQ(at_frame, frames);
                               silences.emplace_back(at_frame, count);
                               frames += count;
                             }};

  Track() { clock.begin(); }
  void arrive(int index, double at) {
    const std::vector<int16_t> samples(fragment_frames, static_cast<int16_t>(index));
    clock.arrived(samples.data(), samples.size() * sizeof(int16_t), instant(at), out);
  }
  // Fragments [first, last) at pace, 10 ms after their capture ended.
  void paced(int first, int last) {
    for (int index = first; index < last; ++index) arrive(index, (index + 1) * fragment_seconds + 0.01);
  }
  // Fragments [first, last) read one right after another at `at`, as a backlog is.
  void burst(int first, int last, double at) {
    for (int index = first; index < last; ++index) arrive(index, at + (index - first) * 1e-6);
  }
  // Fragments [first, last) as a source hands them over 2 s at a time: each arrives with the last of its 2 s.
  void in_bursts(int first, int last) {
    for (int index = first; index < last; ++index) arrive(index, (index / 100 + 1) * 2.0 + 0.01 + index * 1e-6);
  }
  void expect_in_place() const {
    for (const auto& [index, at] : landed) {
      if (index < 0) continue;
      EXPECT_NEAR(seconds(at), index * fragment_seconds, 0.05) << index;
    }
  }
};

TEST(MicTrackClock, AStallBecomesSilenceAfterTheBacklogTheServerKept) {
  Track track;
  track.paced(0, 250);
  // Stalled from 5 s to 25 s; the server kept 10 s of it.
  track.burst(250, 750, 25.0);
  track.paced(1250, 2000);
  track.clock.finish(track.out);
  track.expect_in_place();
  ASSERT_EQ(track.silences.size(), 1u);
  EXPECT_NEAR(seconds(track.silences[0].first), 15.0, 0.05);
  EXPECT_NEAR(seconds(track.silences[0].second), 10.0, 0.05);
  EXPECT_NEAR(seconds(track.frames), 40.0, 0.05);
}

TEST(MicTrackClock, AGapTheServerReportsCountsAsAudioAndABacklogKeptWholeAddsNoSilence) {
  Track track;
  track.paced(0, 250);
  const std::vector<int16_t> unused(fragment_frames);
  track.clock.arrived(nullptr, unused.size() * sizeof(int16_t), instant(5.03), track.out);
  track.burst(251, 1250, 25.0);
  track.paced(1250, 1500);
  track.clock.finish(track.out);
  track.expect_in_place();
  EXPECT_NEAR(seconds(track.landed.at(-1)), 5.0, 0.001);
  EXPECT_TRUE(track.silences.empty());
  EXPECT_NEAR(seconds(track.frames), 30.0, 0.05);
}

TEST(MicTrackClock, CatchingUpWithoutAnInputFillsEveryMomentAndTheInputAfterItLandsInPlace) {
  Track track;
  track.paced(0, 100);
  // The input is gone from 2 s on: the track grows with the time, a tenth of a second at a time.
  for (int tenth = 1; tenth <= 30; ++tenth) track.clock.catch_up(instant(2.0 + tenth * 0.1), track.out);
  EXPECT_NEAR(seconds(track.frames), 5.0, 0.02);
  track.paced(250, 500);
  track.clock.finish(track.out);
  track.expect_in_place();
  EXPECT_EQ(track.silences.size(), 30u);
  EXPECT_NEAR(seconds(track.frames), 10.0, 0.05);
}

TEST(MicTrackClock, ASourceThatDeliversSecondsAtATimeIsOnlyFilledWhereItsAudioIsMissing) {
  Track steady;
  steady.in_bursts(0, 1000);
  steady.clock.finish(steady.out);
  steady.expect_in_place();
  EXPECT_TRUE(steady.silences.empty());

  Track stalled;
  stalled.in_bursts(0, 500);
  stalled.in_bursts(1500, 2500);
  stalled.clock.finish(stalled.out);
  stalled.expect_in_place();
  ASSERT_EQ(stalled.silences.size(), 1u);
  EXPECT_NEAR(seconds(stalled.silences[0].first), 10.0, 0.05);
  EXPECT_NEAR(seconds(stalled.silences[0].second), 20.0, 0.05);
}

}  // namespace
}  // namespace minutari::capture

