#include "core/interface/playback.hpp"

#include "core/audio/opus_writer.hpp"
#include "core/file_io.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>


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

TEST(PlaybackMicPath, IllFormedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(interface::playback_mic_path("/nowhere/a\xff.mic.opus"), "/nowhere/a\xef\xbf\xbd.mic.opus");
}

// A track of `seconds` as the recorder leaves it, 48 kHz mono.
void write_track(const std::filesystem::path& track, double seconds) {
  const auto wav = track.parent_path() / "source.wav";
  write_wav_i16(wav, 48000, 1, tone_i16(static_cast<std::size_t>(seconds * 48000), 1, 440, 0.3));
  ASSERT_TRUE(audio::wav_to_opus(wav, track));
}

// The wall clock's whole seconds at start and end lie 5 s apart while the tracks play 4.4 s (the list showed
// 5s where the player showed 4s): the length shown everywhere is what the player plays, truncated as the
// player shows it.
TEST(MeetingDuration, IsTheLongerTrackWhereTheTracksCanBeMeasured) {
  TempDir folder;
  const auto mic = folder / "b.mic.opus";
  const auto sys = folder / "b.sys.opus";
  const int64_t start = 1'700'000'000;
  EXPECT_EQ(interface::meeting_duration_secs(start, start + 5, mic.string(), sys.string()), 5)
      << "no tracks: end minus start";
  EXPECT_EQ(interface::meeting_duration_secs(start, 0, mic.string(), sys.string()), 0) << "no end yet";

  write_track(sys, 4.4);
  write_track(mic, 1.5);
  EXPECT_EQ(interface::meeting_duration_secs(start, start + 5, mic.string(), sys.string()), 4);
  write_track(mic, 4.99);
  EXPECT_EQ(interface::meeting_duration_secs(start, start + 5, mic.string(), sys.string()), 4) << "truncated";

  // The echo-cancelled microphone is what plays.
  write_track(folder / "b.mic.clean.opus", 6.2);
  EXPECT_EQ(interface::meeting_duration_secs(start, start + 5, mic.string(), sys.string()), 6);
}

// Files whose end cannot be read from their framing fall back to the stored times.
TEST(MeetingDuration, UnmeasurableTracksFallBackToTheStoredTimes) {
  TempDir folder;
  const auto track = folder / "b.sys.opus";
  write_track(track, 3.0);
  const std::string whole = *file_io::read_whole(track);
  const int64_t start = 1'700'000'000;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut short", whole.substr(0, whole.size() - 7)},
      {"last page damaged", whole.substr(0, whole.size() - 3) + "xyz"},
      {"not Ogg", std::string(4096, 'a')},
      {"empty", ""},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    write_file(track, bytes);
    EXPECT_EQ(interface::meeting_duration_secs(start, start + 9, "", track.string()), 9);
  }
  write_file(track, whole);
  EXPECT_EQ(interface::meeting_duration_secs(start, start + 9, "", track.string()), 3) << "measured again once whole";
}

}  // namespace
}  // namespace minutari::test
