#include "core/recording/orchestrator.hpp"

#include "core/log.hpp"
#include "core/paths.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/pulse_fixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace minutari::recording {
namespace {

using ::testing::AllOf;
using ::testing::Ge;
using ::testing::HasSubstr;
using ::testing::Lt;
using ::testing::Not;
using ::testing::Optional;
namespace fs = std::filesystem;

// The microphone recorder as the orchestrator sees it, with scripted answers.
class ScriptedMicrophone final : public Microphone {
 public:
  Result<void> start(const std::filesystem::path& wav, std::optional<capture::TrackClock::Instant> origin) override {
    started.push_back(wav);
    origins.push_back(origin);
    if (start_error) return std::unexpected(*start_error);
    running = true;
    return {};
  }
  Result<void> stop() override {
    ++stops;
    if (during_stop) during_stop();
    running = false;
    if (stop_error) return std::unexpected(*stop_error);
    return {};
  }
  bool capturing() const override { return running; }
  float level() const override { return loudness; }

  std::optional<Error> start_error;
  std::optional<Error> stop_error;
  std::function<void()> during_stop;
  float loudness = 0.8F;
  bool running = false;
  std::vector<std::filesystem::path> started;
  int stops = 0;
  std::vector<std::optional<capture::TrackClock::Instant>> origins;
};

class OrchestratorStates : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { log::init_logging(); }

  RecordingHandle started() {
    auto handle = orchestrator.start();
    EXPECT_TRUE(handle) << handle.error().text();
    return handle ? *handle : RecordingHandle{};
  }
  RecordingHandle recording() {
    auto handle = started();
    auto live = orchestrator.mark_sys_started();
    EXPECT_TRUE(live) << live.error().text();
    return handle;
  }
  RecordingSnapshot snapshot() {
    auto taken = orchestrator.snapshot();
    EXPECT_TRUE(taken.has_value());
    return taken.value_or(RecordingSnapshot{});
  }

  test::LibraryHome library;
  ScriptedMicrophone mic;
  Orchestrator orchestrator{mic};
};

TEST_F(OrchestratorStates, StartHandsOutLivePathsAndWritesAPreparingRow) {
  test::CapturedStdout log;
  const auto before = std::chrono::system_clock::now();
  const auto handle = started();

  EXPECT_TRUE(
      std::regex_match(handle.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << handle.id;
  const auto audio = library.audio_dir();
  EXPECT_EQ(handle.mic_path, audio / (handle.id + ".mic.wav"));
  EXPECT_EQ(handle.sys_path, audio / (handle.id + ".sys.wav"));

  const auto row = library.meeting(handle.id);
  EXPECT_EQ(row.status, "preparing");
  EXPECT_EQ(row.mic_path, handle.mic_path.string());
  EXPECT_EQ(row.sys_path, handle.sys_path.string());
  EXPECT_NEAR(row.started_at, std::chrono::system_clock::to_time_t(before), 1);
  EXPECT_EQ(row.ended_at, std::nullopt);

  // However loud the microphone, it does not run yet.
  orchestrator.store_sys_level(0.25F);
  const auto shot = snapshot();
  EXPECT_EQ(shot.status, Status::preparing);
  EXPECT_EQ(shot.id, handle.id);
  EXPECT_EQ(shot.mic_path, handle.mic_path);
  EXPECT_EQ(shot.error_message, "");
  // The duration counts from the start whatever the state; a slow machine may have let a second or two pass.
  const auto waited = std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now() - before).count();
  EXPECT_LE(shot.duration_secs, static_cast<uint64_t>(waited));
  EXPECT_EQ(shot.mic_level, 0.0F);
  EXPECT_EQ(shot.sys_level, 0.25F);
  EXPECT_TRUE(mic.started.empty());
  EXPECT_THAT(log.text(), HasSubstr("recording start: id=" + handle.id + " mic=" + handle.mic_path.string() +
                                    " sys=" + handle.sys_path.string()));
}

TEST_F(OrchestratorStates, StartIsRefusedWhileARecordingIsUnderWay) {
  const auto first = started();
  auto refused = orchestrator.start();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "recording already in progress: status=Preparing");

  ASSERT_TRUE(orchestrator.mark_sys_started());
  refused = orchestrator.start();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "recording already in progress: status=Recording");

  // While finish stops the microphone, the snapshot shows stopping with the microphone's level.
  std::optional<RecordingSnapshot> while_stopping;
  mic.during_stop = [&] {
    while_stopping = orchestrator.snapshot();
    refused = orchestrator.start();
  };
  ASSERT_TRUE(orchestrator.finish());
  ASSERT_TRUE(while_stopping);
  EXPECT_EQ(while_stopping->status, Status::stopping);
  EXPECT_EQ(while_stopping->mic_level, 0.8F);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "recording already in progress: status=Stopping");

  EXPECT_EQ(library.database().count_meetings(), 1);
  EXPECT_EQ(library.meeting(first.id).status, "finalizing");
  EXPECT_NE(started().id, first.id);
}

TEST_F(OrchestratorStates, SysStartedStartsTheMicrophoneOnceAndGoesLive) {
  const auto handle = started();
  snapshot();
  EXPECT_EQ(read_recorded_until(handle.mic_path), std::nullopt) << "a figure before the recording is live";
  ASSERT_TRUE(orchestrator.mark_sys_started());
  EXPECT_EQ(mic.started, std::vector{handle.mic_path});
  EXPECT_EQ(library.meeting(handle.id).status, "recording");
  auto shot = snapshot();
  EXPECT_EQ(shot.status, Status::recording);
  EXPECT_EQ(shot.mic_level, 0.8F);
  // Each poll of the live recording keeps how far it has got beside its tracks.
  EXPECT_THAT(read_recorded_until(handle.mic_path), Optional(AllOf(Ge(0.0), Lt(60.0))));

  test::CapturedStdout log;
  EXPECT_TRUE(orchestrator.mark_sys_started());
  EXPECT_EQ(mic.started.size(), 1u);
  EXPECT_EQ(snapshot().status, Status::recording);
  EXPECT_THAT(log.text(), HasSubstr("mark_sys_started ignored: status=Recording"));
}

TEST_F(OrchestratorStates, MicrophoneStartFailureFailsTheRecordingAndItsRow) {
  mic.start_error = Error("Connection refused").context("mic input stream failed to start");
  const auto handle = started();
  const auto result = orchestrator.mark_sys_started();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "mic input stream failed to start: Connection refused");

  const auto shot = snapshot();
  EXPECT_EQ(shot.status, Status::failed);
  EXPECT_EQ(shot.error_message, "mic start failed: mic input stream failed to start");
  EXPECT_EQ(shot.mic_level, 0.0F);
  const auto row = library.meeting(handle.id);
  EXPECT_EQ(row.status, "failed");
  EXPECT_EQ(row.error, "mic start failed: mic input stream failed to start");

  // The controller reports it; a new recording may then start.
  orchestrator.mark_failed("mic start failed");
  EXPECT_EQ(library.meeting(handle.id).error, "mic start failed");
  EXPECT_NE(started().id, handle.id);
}

TEST_F(OrchestratorStates, FinishStopsTheMicrophoneAndHandsTheRecordingOver) {
  const auto handle = recording();
  snapshot();
  orchestrator.store_sys_level(0.5F);
  const auto finished = orchestrator.finish();
  ASSERT_TRUE(finished) << finished.error().text();
  EXPECT_FALSE(fs::exists(recorded_until_path(handle.mic_path))) << "a stopped recording needs no recovery's figure";
  EXPECT_EQ(*finished, handle);
  EXPECT_EQ(mic.stops, 1);
  EXPECT_EQ(orchestrator.snapshot(), std::nullopt);
  EXPECT_EQ(orchestrator.sys_level(), 0.0F);

  const auto row = library.meeting(handle.id);
  EXPECT_EQ(row.status, "finalizing");
  ASSERT_TRUE(row.ended_at);
  EXPECT_GE(*row.ended_at, row.started_at);

  const auto second = orchestrator.finish();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text(), "no recording");
  const auto late = orchestrator.mark_sys_started();
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().text(), "no recording");
}

// The microphone starts once the system track's first buffer has come, a while after the recording started:
// both tracks begin at the recording's start, whatever the system track's start took.
TEST_F(OrchestratorStates, TheMicrophoneStartsAtTheSystemTracksTimeZero) {
  using namespace std::chrono_literals;
  const auto before = capture::TrackClock::now();
  (void)started();
  const auto after = capture::TrackClock::now();
  orchestrator.begin_system_track();
  (void)orchestrator.system_arrived(960, after + 300ms);
  (void)orchestrator.system_arrived(960, after + 320ms);
  ASSERT_TRUE(orchestrator.mark_sys_started());
  ASSERT_EQ(mic.origins.size(), 1U);
  ASSERT_TRUE(mic.origins[0]);
  EXPECT_GE(*mic.origins[0], before);
  EXPECT_LE(*mic.origins[0], after);
  ASSERT_TRUE(orchestrator.finish());

  // A recording whose system track was not timed by the clock gives the microphone no time zero.
  (void)started();
  ASSERT_TRUE(orchestrator.mark_sys_started());
  EXPECT_EQ(mic.origins.back(), std::nullopt);
}

TEST_F(OrchestratorStates, FinishOutsidePreparingOrRecordingWarnsAndStillFinalizes) {
  const auto handle = recording();
  orchestrator.mark_failed("system capture lost");
  mic.running = true;  // a capture left behind still gets stopped
  mic.stop_error = Error("disk full").context("failed to finalize wav");

  test::CapturedStdout log;
  ASSERT_TRUE(orchestrator.finish());
  EXPECT_EQ(mic.stops, 2);
  EXPECT_EQ(library.meeting(handle.id).status, "finalizing");
  const auto text = log.text();
  EXPECT_THAT(text, HasSubstr("finish called in status=Failed"));
  EXPECT_THAT(text, HasSubstr("mic stop failed: failed to finalize wav\n"));
}

TEST_F(OrchestratorStates, FinishInPreparingLeavesTheIdleMicrophoneAlone) {
  const auto handle = started();
  ASSERT_TRUE(orchestrator.finish());
  EXPECT_EQ(mic.stops, 0);
  EXPECT_EQ(library.meeting(handle.id).status, "finalizing");
}

TEST_F(OrchestratorStates, MarkFailedKeepsTheFailedRecordingVisible) {
  test::CapturedStdout log;
  orchestrator.mark_failed("nothing to fail");
  EXPECT_EQ(orchestrator.snapshot(), std::nullopt);
  EXPECT_THAT(log.text(), HasSubstr("recording failed: nothing to fail"));

  const auto handle = recording();
  snapshot();
  orchestrator.store_sys_level(0.7F);
  orchestrator.mark_failed("system capture lost");
  EXPECT_FALSE(fs::exists(recorded_until_path(handle.mic_path)));
  EXPECT_EQ(mic.stops, 1);
  EXPECT_FALSE(mic.running);
  const auto shot = snapshot();
  EXPECT_EQ(shot.status, Status::failed);
  EXPECT_EQ(shot.error_message, "system capture lost");
  EXPECT_EQ(shot.mic_level, 0.0F);
  EXPECT_EQ(shot.sys_level, 0.0F);
  const auto row = library.meeting(handle.id);
  EXPECT_EQ(row.status, "failed");
  EXPECT_EQ(row.error, "system capture lost");

  // A later system start changes nothing.
  EXPECT_TRUE(orchestrator.mark_sys_started());
  EXPECT_EQ(snapshot().status, Status::failed);
  EXPECT_EQ(mic.started.size(), 1u);
}

TEST(OrchestratorWithoutDatabase, RecordsAllTheSame) {
  test::TempDir data;
  test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  std::filesystem::create_directories(data / "Minutari" / "db.sqlite");  // the database cannot open
  ::testing::internal::CaptureStderr();
  ScriptedMicrophone mic;
  Orchestrator orchestrator{mic};
  const auto handle = orchestrator.start();
  ASSERT_TRUE(handle) << handle.error().text();
  EXPECT_TRUE(orchestrator.mark_sys_started());
  EXPECT_EQ(orchestrator.snapshot().value().status, Status::recording);
  const auto finished = orchestrator.finish();
  ASSERT_TRUE(finished);
  EXPECT_EQ(*finished, *handle);
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(db::try_db(), nullptr);
}

TEST(OrchestratorAudioFolder, ItsErrorRefusesTheStart) {
  test::TempDir data;
  test::write_file(data / "Minutari");  // a file where the library folder belongs
  test::ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  ScriptedMicrophone mic;
  Orchestrator orchestrator{mic};
  const auto refused = orchestrator.start();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), paths::audio_dir().error().text());
  EXPECT_EQ(orchestrator.snapshot(), std::nullopt);
}

}  // namespace
}  // namespace minutari::recording
