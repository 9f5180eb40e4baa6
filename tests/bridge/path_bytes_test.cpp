// A library whose folder is named in another encoding than UTF-8: every path the core stores and hands out
// keeps the file system's bytes, so each one still reaches its file. The process opens its library once, so
// each case runs in a process of its own.
#include "minutari_core.hpp"

#include "core/paths.hpp"
#include "tests/bridge/live_handles.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/env.hpp"
#include "tests/support/own_process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;

// The bytes the core handed out, as they came (not through the wrappers' own conversion).
std::string raw(const ffi::CoreStringRef& text) { return std::string(ffi::view_of(text.as_str())); }

class PathBytesTest : public LiveHandlesTest {
 protected:
  PathBytesTest() { fs::create_directories(library_); }

  // The audio folder as the file system names it: "données" in Latin-1.
  std::string audio_folder() const { return (library_ / "Minutari" / "audio").native(); }

  // A finished meeting imported from a WAV file that itself lies under a Latin-1 name.
  std::string import_call() {
    const fs::path wav = root_ / "r\xe9union.wav";
    write_wav_i16(wav, 48000, 1, tone_i16(48000, 1, 440, 0.3));
    auto imported = ffi::import_recording(wav.native(), "", "Call", 1'700'000'000, 1);
    EXPECT_TRUE(imported.ok()) << imported.message().toString();
    return imported.message().toString();
  }

  TempDir root_;
  fs::path library_ = root_ / "donn\xe9" "es";
  ScopedEnv xdg_{"XDG_DATA_HOME", library_.native()};
};

TEST_F(PathBytesTest, AnImportedMeetingPlaysExportsAndTravelsInABundle) {
  if (!in_process_of_its_own()) return;
  const std::string id = import_call();
  auto meeting = ffi::library_get_meeting(id);
  ASSERT_TRUE(meeting);
  const std::string mic = raw(meeting->mic_path());
  EXPECT_EQ(mic, audio_folder() + "/" + id + ".mic.opus");
  EXPECT_TRUE(fs::exists(mic));
  EXPECT_TRUE(fs::exists(raw(meeting->sys_path())));
  EXPECT_EQ(raw(meeting->playback_mic_path()), mic);
  EXPECT_EQ(raw(ffi::library_list_meetings(-1)[0].mic_path()), mic);
  EXPECT_EQ(raw(ffi::audio_dir_path()), audio_folder());

  EXPECT_EQ(ffi::waveform_buckets(mic, 8).len(), 8U);
  auto copy = ffi::playback_wav_for_opus(mic);
  ASSERT_TRUE(copy.ok()) << copy.message().toString();
  EXPECT_TRUE(fs::exists(raw(copy.message())));
  const fs::path mp3 = root_ / "export\xe9.mp3";
  auto exported = ffi::export_meeting_mp3(id, mp3.native());
  ASSERT_TRUE(exported.ok()) << exported.message().toString();
  EXPECT_GT(fs::file_size(mp3), 0U);

  const fs::path bundle = root_ / "sauvegard\xe9.zip";
  auto packed = ffi::export_meetings_bundle(id, bundle.native());
  ASSERT_TRUE(packed.ok()) << packed.message().toString();
  ASSERT_TRUE(ffi::library_delete_meeting(id).ok());
  auto unpacked = ffi::import_meetings_bundle(bundle.native());
  ASSERT_TRUE(unpacked.ok()) << unpacked.message().toString();
  auto restored = ffi::library_list_meetings(-1);
  ASSERT_EQ(restored.len(), 1U);
  EXPECT_TRUE(fs::exists(raw(restored[0].mic_path())));
  EXPECT_TRUE(fs::exists(raw(restored[0].sys_path())));
  EXPECT_TRUE(ffi::playback_wav_for_opus(raw(restored[0].mic_path())).ok());
}

TEST_F(PathBytesTest, ARecordingKeepsItsPathsFromStartToSavedTracks) {
  if (!in_process_of_its_own()) return;
  auto handle = ffi::recording_start();
  ASSERT_TRUE(handle) << ffi::recording_last_error().toString();
  const std::string id = raw(handle->id());
  const std::string mic_wav = raw(handle->mic_path());
  const std::string sys_wav = raw(handle->sys_path());
  EXPECT_EQ(mic_wav, audio_folder() + "/" + id + ".mic.wav");
  EXPECT_EQ(raw(ffi::library_get_meeting(id)->mic_path()), mic_wav);
  ASSERT_TRUE(ffi::recording_finish());

  std::string opus[2];
  int track = 0;
  for (const std::string& wav : {mic_wav, sys_wav}) {
    write_wav_i16(wav, 48000, 1, tone_i16(48000, 1, 440, 0.3));
    auto converted = ffi::recording_convert_opus_track(wav);
    ASSERT_TRUE(converted.ok()) << converted.message().toString();
    opus[track] = raw(converted.message());
    EXPECT_TRUE(fs::exists(opus[track++]));
  }
  auto saved = ffi::recording_finalize_meeting(id, opus[0], opus[1], false);
  ASSERT_TRUE(saved.ok()) << saved.message().toString();
  EXPECT_TRUE(fs::exists(raw(saved.mic_path())));
  auto meeting = ffi::library_get_meeting(id);
  ASSERT_TRUE(meeting);
  EXPECT_EQ(raw(meeting->mic_path()), raw(saved.mic_path()));
  EXPECT_TRUE(fs::exists(raw(meeting->sys_path())));
  EXPECT_EQ(ffi::waveform_buckets(raw(meeting->sys_path()), 4).len(), 4U);
  // The application names the window video beside the tracks, and it is stored as named.
  const std::string video = audio_folder() + "/" + id + ".window.mp4";
  auto stored = ffi::library_set_window_path(id, video);
  ASSERT_TRUE(stored.ok()) << stored.message().toString();
  EXPECT_EQ(raw(ffi::library_get_meeting(id)->window_path()), video);
}

}  // namespace
}  // namespace minutari::test
