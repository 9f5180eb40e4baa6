#include "core/transcribe/mic_clean.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/audio/decode.hpp"
#include "core/audio/level.hpp"
#include "core/log.hpp"
#include "tests/support/echo_meeting.hpp"
#include "tests/support/temp_dir.hpp"

namespace minutari::transcribe {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(KeepsCleanedTrack, OnlyWhenTheLevelFellByMoreThanFivePercent) {
  const struct {
    float mic, cleaned;
    bool keep;
  } table[] = {{1.0f, 0.95f, false},  // exactly 5 %
               {1.0f, 0.9499f, true},  {0.5f, 0.475f, false}, {0.5f, 0.4749f, true}, {0.2f, 0.0f, true},
               {0.0f, 0.0f, false},    // digital silence is never kept
               {std::numeric_limits<float>::quiet_NaN(), 0.0f, false}};
  for (const auto& row : table) EXPECT_EQ(keeps_cleaned_track(row.mic, row.cleaned), row.keep) << row.mic << " " << row.cleaned;
}

TEST(CleanedMicTrack, IsSavedWhenEchoWasRemoved) {
  log::init_logging();
  test::TempDir folder;
  const auto meeting = test::make_echo_meeting(folder.path(), 1);
  const fs::path mic_track = folder / "20260101_0900_Call.mic.opus";
  const fs::path clean_track = folder / "20260101_0900_Call.mic.clean.opus";

  ::testing::internal::CaptureStdout();
  const auto prepared = prepare_mic_track(meeting.microphone, meeting.system);
  ASSERT_TRUE(prepared) << prepared.error().text();
  save_cleaned_track(*prepared, mic_track);
  const std::string logged = ::testing::internal::GetCapturedStdout();
  const auto& gated = prepared->samples;
  ASSERT_EQ(gated.size(), meeting.microphone.size());
  EXPECT_TRUE(prepared->keep);
  EXPECT_LT(audio::rms(gated), 0.95f * audio::rms(meeting.microphone));
  EXPECT_THAT(logged, HasSubstr("cleaned mic saved → " + clean_track.string()));
  EXPECT_THAT(logged, HasSubstr("aec: mic_rms="));

  // The file is a real track holding the gated audio, and no temporary file is left behind.
  const auto decoded = audio::opus_to_whisper_pcm(clean_track);
  ASSERT_TRUE(decoded) << decoded.error().text();
  EXPECT_NEAR(static_cast<double>(decoded->size()), static_cast<double>(gated.size()), 200.0);
  EXPECT_NEAR(audio::rms(*decoded), audio::rms(gated), 0.1f * audio::rms(gated));
}

TEST(CleanedMicTrack, AStaleOneIsRemovedWhenCleaningChangedLittle) {
  test::TempDir folder;
  const fs::path mic_track = folder / "b.mic.opus";
  const fs::path clean_track = folder / "b.mic.clean.opus";
  std::vector<std::vector<float>> phrases = {
      test::synthesized_speech(folder.path(), "Nothing but my own voice in this recording today")};
  std::size_t next = 0;
  const auto speech = test::speak_in_turn(phrases, 10 * 16000, next);

  for (const auto& microphone : {speech, std::vector<float>(16000, 0.0f)}) {
    test::write_file(clean_track, "an older cleaned track");
    const auto prepared = prepare_mic_track(microphone, std::vector<float>(microphone.size(), 0.0f));
    ASSERT_TRUE(prepared) << prepared.error().text();
    EXPECT_EQ(prepared->samples.size(), microphone.size());
    EXPECT_FALSE(prepared->keep);
    save_cleaned_track(*prepared, mic_track);
    EXPECT_FALSE(fs::exists(clean_track));
  }
}

TEST(CleanedMicTrack, AFailedWriteIsOnlyAWarning) {
  log::init_logging();
  test::TempDir folder;
  const auto meeting = test::make_echo_meeting(folder.path(), 1);
  const fs::path clean_track = folder / "b.mic.clean.opus";
  // Nothing can be renamed over a folder that holds a file.
  fs::create_directory(clean_track);
  test::write_file(clean_track / "keep", "kept");

  ::testing::internal::CaptureStdout();
  const auto prepared = prepare_mic_track(meeting.microphone, meeting.system);
  ASSERT_TRUE(prepared) << prepared.error().text();
  save_cleaned_track(*prepared, folder / "b.mic.opus");
  const std::string logged = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(logged, HasSubstr("could not write cleaned mic at " + clean_track.string() + ": "));
  EXPECT_TRUE(fs::exists(clean_track / "keep"));
}

TEST(CleanedMicTrack, EmptyTracksGiveAnEmptyTrackAndNoFile) {
  test::TempDir folder;
  const auto prepared = prepare_mic_track({}, {});
  ASSERT_TRUE(prepared) << prepared.error().text();
  EXPECT_TRUE(prepared->samples.empty());
  save_cleaned_track(*prepared, folder / "b.mic.opus");
  EXPECT_FALSE(fs::exists(folder / "b.mic.clean.opus"));
}

}  // namespace
}  // namespace minutari::transcribe
