#include "core/interface/playback.hpp"

#include "core/file_io.hpp"
#include "tests/support/opus_track.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <tuple>
#include <optional>


namespace minutari::test {
namespace {

TEST(PlaybackMicPath, PrefersTheEchoCancelledTrackWhenPresent) {
  TempDir folder;
  const auto mic = (folder / "b.mic.opus").string();
  EXPECT_EQ(interface::playback_mic_path(mic), mic);

  write_file(folder / "target.opus");
  std::filesystem::create_symlink(folder / "target.opus", folder / "b.mic.clean.opus");
  EXPECT_EQ(interface::playback_mic_path(mic), (folder / "b.mic.clean.opus").string());

  std::filesystem::remove(folder / "target.opus");  // now a dangling link
  EXPECT_EQ(interface::playback_mic_path(mic), mic);
}

TEST(PlaybackMicPath, KeepsBytesThatAreNotUtf8) {
  EXPECT_EQ(interface::playback_mic_path("/nowhere/a\xff.mic.opus"), "/nowhere/a\xff.mic.opus");
}

void write_track(const std::filesystem::path& track, double seconds) {
  write_tone_track(track, static_cast<std::size_t>(seconds * 48000));
}

const int64_t start = 1'700'000'000;

// A meeting's tracks, each meeting under names of its own: the process keeps what it measured of a file for
// a while (audio::track_lengths).
struct Tracks {
  std::optional<double> mic, sys, clean;
};

class MeetingDuration : public ::testing::Test {
 protected:
  int64_t duration_of(const Tracks& tracks, int64_t stored_secs) {
    const std::string base = "m" + std::to_string(++meetings_);
    const auto mic = folder_ / (base + ".mic.opus");
    const auto sys = folder_ / (base + ".sys.opus");
    if (tracks.mic) write_track(mic, *tracks.mic);
    if (tracks.sys) write_track(sys, *tracks.sys);
    if (tracks.clean) write_track(folder_ / (base + ".mic.clean.opus"), *tracks.clean);
    return interface::meeting_duration_secs(start, start + stored_secs, mic.string(), sys.string());
  }
  std::filesystem::path fresh_track() { return folder_ / ("t" + std::to_string(++meetings_) + ".sys.opus"); }

  TempDir folder_;
  int meetings_ = 0;
};

// The wall clock's whole seconds at start and end lie 5 s apart while the tracks play 4.4 s (the list showed
// 5s where the player showed 4s): the length shown everywhere is what the player plays, truncated as the
// player shows it.
TEST_F(MeetingDuration, IsTheLongerTrackWhereTheTracksCanBeMeasured) {
  struct Case {
    const char* name;
    Tracks tracks;
    int64_t expected;
  };
  const std::vector<Case> cases = {
      {"no tracks: end minus start", {}, 5},
      {"the longer track", {.mic = 1.5, .sys = 4.4}, 4},
      {"truncated", {.mic = 4.99, .sys = 4.4}, 4},
      // 4 ms short of 5 s: the encoder's 312 frames (6.5 ms) of pre-skip are no part of the length.
      {"without the pre-skip", {.mic = 4.996, .sys = 1.0}, 4},
      {"the echo-cancelled microphone is what plays", {.mic = 1.5, .sys = 4.4, .clean = 6.2}, 6},
  };
  for (const auto& [name, tracks, expected] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(duration_of(tracks, 5), expected);
  }
  EXPECT_EQ(interface::meeting_duration_secs(start, 0, "a.mic.opus", "a.sys.opus"), 0) << "no end yet";
}

// Times another program stored that no meeting can have, or an end before the start, give no difference of
// them (which may not even be a number), and no track is trusted against them: the length is unknown.
TEST_F(MeetingDuration, ImpossibleStoredTimesGiveAnUnknownLength) {
  constexpr int64_t lowest = std::numeric_limits<int64_t>::min(), highest = std::numeric_limits<int64_t>::max();
  const auto track = fresh_track();
  write_track(track, 3.0);
  const std::vector<std::tuple<const char*, int64_t, int64_t>> cases = {
      {"start at the lowest time", lowest, start + 60},
      {"end at the highest time", start, highest},
      {"start past the year 9999", 253'402'300'800, 253'402'300'900},
      {"start before 1970", -100, 60},
      {"end before the start", start, start - 100},
  };
  for (const auto& [name, started_at, ended_at] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(interface::meeting_duration_secs(started_at, ended_at, "", track.string()),
              interface::unknown_duration_secs);
    EXPECT_FALSE(interface::measure_tracks(started_at, ended_at, "", track.string()).length_secs);
  }
  EXPECT_EQ(interface::meeting_duration_secs(lowest, 0, "", track.string()), 0) << "no end yet";
  EXPECT_EQ(interface::meeting_duration_secs(0, 9, "", track.string()), 3) << "the epoch is a possible start";
}

// Files whose end cannot be read from their framing fall back to the stored times.
TEST_F(MeetingDuration, UnmeasurableTracksFallBackToTheStoredTimes) {
  const auto measured = fresh_track();
  write_track(measured, 3.0);
  const std::string whole = *file_io::read_whole(measured);
  EXPECT_EQ(interface::meeting_duration_secs(start, start + 9, "", measured.string()), 3);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut short", whole.substr(0, whole.size() - 7)},
      {"last page damaged", whole.substr(0, whole.size() - 3) + "xyz"},
      {"not Ogg", std::string(4096, 'a')},
      {"empty", ""},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const auto track = fresh_track();
    write_file(track, bytes);
    EXPECT_EQ(interface::meeting_duration_secs(start, start + 9, "", track.string()), 9);
  }
}

// A track is as long as what its decoder plays, whatever its granules claim; one longer than the meeting's own
// times and their margin cannot be what was recorded between them and falls back to them.
TEST_F(MeetingDuration, ATrackIsAsLongAsItPlaysUnlessItCannotFitTheMeetingsTimes) {
  struct Case {
    const char* name;
    double seconds;
    std::function<void(const std::filesystem::path&)> damage;
    int64_t stored_secs;
    int64_t expected_secs;
  };
  const std::vector<Case> cases = {
      {"a final granule of 2^62", 0.27, [](const auto& track) { set_final_granule(track, int64_t{1} << 62); }, 1, 0},
      {"granules starting at 480,000", 13.3, [](const auto& track) { shift_audio_granules(track, 480'000); }, 30, 13},
      {"longer than the meeting and its margin", 9.0, [](const auto&) {}, 5, 5},
  };
  for (const auto& [name, seconds, damage, stored_secs, expected_secs] : cases) {
    SCOPED_TRACE(name);
    const auto track = fresh_track();
    write_track(track, seconds);
    damage(track);
    EXPECT_EQ(interface::meeting_duration_secs(start, start + stored_secs, "", track.string()), expected_secs);
  }
  const auto overrun = fresh_track();
  write_track(overrun, 6.5);
  EXPECT_EQ(interface::meeting_duration_secs(start, start + 5, "", overrun.string()), 6) << "within the margin";
}

}  // namespace
}  // namespace minutari::test
