// Whole recordings on the PulseAudio daemon of the test run, whose default input is a 440 Hz sine.
#include "core/audio/wav_reader.hpp"
#include "core/audio/wav_writer.hpp"
#include "core/log.hpp"
#include "core/recording/finalize.hpp"
#include "core/recording/orchestrator.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace minutari::recording {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr float sine_level = 0.35355F;  // the daemon's sine source: amplitude 0.5

struct Session {
  std::string id;
  double mic_wav_seconds = 0;
  FinalTracks tracks;
};

double probed_seconds(const nlohmann::json& probe) { return std::stod(probe["format"]["duration"].get<std::string>()); }

double wav_seconds(const fs::path& wav) {
  auto reader = audio::WavReader::open(wav);
  if (!reader) return -1;
  return static_cast<double>(reader->sample_count()) / reader->format().channels / reader->format().sample_rate;
}

// The local start minute as track names carry it.
std::string minute_of(int64_t unix_seconds) {
  const auto time = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  localtime_r(&time, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d_%H%M", &local);
  return text;
}

// Whether the local clock has at least 20 seconds left in its minute, so that the recordings of one test
// started now fall within the same minute.
bool headroom_in_this_minute() {
  const auto time = std::time(nullptr);
  std::tm local{};
  localtime_r(&time, &local);
  return local.tm_sec <= 40;
}

// Whether the microphone is heard and its WAV (16-bit mono at 48 kHz) holds `seconds` of it. The daemon's sine
// source delivers in bursts of about two seconds, so this follows those, not the clock.
bool mic_heard_for(const fs::path& wav, double seconds) {
  std::error_code error;
  const auto size = fs::file_size(wav, error);
  return ORCHESTRATOR().snapshot().value().mic_level > 0.0F && !error && size >= 44 + seconds * 48000 * 2;
}

class RecordingEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { log::init_logging(); }

  // One recording the way the application's controller drives it. With `system_seconds` the test plays the
  // application's system capture and writes a stereo tone into the system WAV, and the microphone runs as
  // long; without, the system side never wrote its file and the microphone runs until first heard.
  Session record(const std::string& window_title, std::optional<int> system_seconds) {
    auto& orchestrator = ORCHESTRATOR();
    const auto handle = orchestrator.start();
    EXPECT_TRUE(handle) << handle.error().text();
    if (!handle) return {};
    EXPECT_TRUE(library.database().set_meeting_app(handle->id, "us.zoom.xos", "zoom.us", window_title));
    EXPECT_TRUE(orchestrator.mark_sys_started());

    if (system_seconds) {
      auto writer = audio::WavWriter::begin(audio::OutputFile::create(handle->sys_path).value(), 48000, 2).value();
      const auto block = test::tone_i16(960, 2, 660, 0.3);  // 20 ms
      for (int i = 0; i < *system_seconds * 50; ++i) EXPECT_FALSE(writer.append_i16(block));
      EXPECT_TRUE(writer.finish());
    }
    EXPECT_TRUE(test::wait_until([&] { return mic_heard_for(handle->mic_path, system_seconds.value_or(0)); }));
    // The level is the last buffer's, and a loaded machine's server now and then hands over a buffer that holds
    // only part of the sine's period.
    EXPECT_TRUE(test::wait_until([&] { return std::abs(orchestrator.snapshot().value().mic_level - sine_level) < 0.02F; }))
        << orchestrator.snapshot().value().mic_level;
    EXPECT_EQ(orchestrator.snapshot().value().status, Status::recording);

    const auto finished = orchestrator.finish();
    EXPECT_TRUE(finished) << finished.error().text();
    EXPECT_EQ(orchestrator.snapshot(), std::nullopt);
    EXPECT_EQ(library.meeting(handle->id).status, "finalizing");

    Session session{.id = handle->id, .mic_wav_seconds = wav_seconds(handle->mic_path)};
    const auto mic = recording_convert_opus_track(handle->mic_path.string());
    const auto sys = recording_convert_opus_track(handle->sys_path.string());
    EXPECT_TRUE(mic) << mic.error().text();
    EXPECT_TRUE(sys) << sys.error().text();
    if (mic && sys) {
      auto tracks = recording_finalize_meeting(handle->id, *mic, *sys, AfterSaving::nothing);
      EXPECT_TRUE(tracks) << tracks.error().text();
      if (tracks) session.tracks = *tracks;
    }
    return session;
  }

  void expect_track(const std::string& track, int channels, double seconds) {
    SCOPED_TRACE(track);
    const auto probe = test::ffprobe(track);
    ASSERT_FALSE(probe.is_null());
    EXPECT_EQ(probe["format"]["format_name"], "ogg");
    EXPECT_EQ(probe["streams"][0]["codec_name"], "opus");
    EXPECT_EQ(probe["streams"][0]["sample_rate"], "48000");
    EXPECT_EQ(probe["streams"][0]["channels"], channels);
    EXPECT_NEAR(probed_seconds(probe), seconds, 0.1);
  }

  test::LibraryHome library;
};

TEST_F(RecordingEndToEnd, TwoSessionsOfOneTitleGiveNamedOpusTracksAndDoneRows) {
  ASSERT_TRUE(test::wait_until(headroom_in_this_minute));
  const std::string title = "Design review";

  const auto first = record(title, 2);
  const auto base = library.audio_dir() / (minute_of(library.meeting(first.id).started_at) + "_" + title);
  EXPECT_EQ(first.tracks.mic, base.string() + ".mic.opus");
  EXPECT_EQ(first.tracks.sys, base.string() + ".sys.opus");
  // The track matches the microphone's WAV, whose length follows the source's bursts, not the clock.
  EXPECT_GE(first.mic_wav_seconds, 1.9);
  expect_track(first.tracks.mic, 1, first.mic_wav_seconds);
  expect_track(first.tracks.sys, 2, 2.0);
  const auto row = library.meeting(first.id);
  EXPECT_EQ(row.status, "done");
  EXPECT_EQ(row.mic_path, first.tracks.mic);
  EXPECT_EQ(row.sys_path, first.tracks.sys);

  // The system side of the second session never wrote its file: its track is one second of silence.
  const auto second = record(title, std::nullopt);
  EXPECT_EQ(second.tracks.mic, base.string() + " (2).mic.opus");
  EXPECT_EQ(second.tracks.sys, base.string() + " (2).sys.opus");
  expect_track(second.tracks.mic, 1, second.mic_wav_seconds);
  expect_track(second.tracks.sys, 1, 1.0);
  EXPECT_EQ(library.meeting(second.id).status, "done");
  EXPECT_EQ(library.meeting(second.id).sys_path, second.tracks.sys);
  // The first session's tracks are untouched.
  expect_track(first.tracks.mic, 1, first.mic_wav_seconds);
}

TEST_F(RecordingEndToEnd, ServerWithoutInputFailsTheMicrophoneStartAndTheRow) {
  test::PrivatePulseServer server({});
  auto& orchestrator = ORCHESTRATOR();
  const auto handle = orchestrator.start();
  ASSERT_TRUE(handle) << handle.error().text();
  const auto live = orchestrator.mark_sys_started();
  ASSERT_FALSE(live);
  EXPECT_EQ(live.error().text(), "no default input device");
  const auto row = library.meeting(handle->id);
  EXPECT_EQ(row.status, "failed");
  EXPECT_EQ(row.error, "mic start failed: no default input device");
  EXPECT_EQ(orchestrator.snapshot().value().status, Status::failed);
}

}  // namespace
}  // namespace minutari::recording
