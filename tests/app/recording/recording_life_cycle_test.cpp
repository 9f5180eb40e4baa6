// One recording from its start to a saved meeting, on the stand-in core and a real audio server of the
// test's own: the phases, the saving, every failure with its message, and the choice of the captured device.
#include "app/bridge/CoreValues.h"
#include "app/recording/MeetingApplication.h"
#include "app/system_audio/SystemTap.h"
#include "tests/app/testing/AudioFixtures.h"
#include "tests/support/gate.hpp"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/RecordingFixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;
using test::waitFor;

// The distinct values a published field took, in order, starting with the value it had.
template <class T>
class Trail {
 public:
  Trail(RecordingController& controller, std::function<T()> read) : read_(std::move(read)) {
    values_.append(read_());
    QObject::connect(&controller, &RecordingController::changed, &controller, [this] {
      if (values_.last() != read_()) values_.append(read_());
    });
  }
  const QList<T>& values() const { return values_; }

 private:
  std::function<T()> read_;
  QList<T> values_;
};

std::optional<fake::Call> lastCall(const fake::FakeCore& core, std::string_view function) {
  std::optional<fake::Call> last;
  for (const auto& call : core.calls()) {
    if (call.function == function) last = call;
  }
  return last;
}

// Each track's conversion waits for the gate, so that a stopped recording stays `finalizing` until it opens.
void holdConversions(fake::FakeCore& core, test::Gate& gate) {
  core.handlers().recording_convert_opus_track = [&gate, convert = core.handlers().recording_convert_opus_track](
                                                     const std::string& wav) {
    gate.pass();
    return convert(wav);
  };
}

void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(RecordingLifeCycle, ARecordingIsCapturedSavedAsOpusAndQueuedForTranscription) {
  test::RecordingScene scene;
  auto& controller = scene.controller;
  Trail<Phase> phases(controller, [&] { return controller.phase(); });
  Trail<float> saving(controller, [&] { return controller.saveProgress(); });
  test::TonePlayer tone(scene.audio.speakers().name(), 30.0, 0.5F);

  ASSERT_TRUE(scene.startRecording());
  const QString id = *controller.recordingId();
  EXPECT_EQ(controller.devices().captureDeviceID(), scene.audio.speakers().deviceID());
  EXPECT_EQ(controller.currentVideoURL(), QStringLiteral("%1/%2.window.mp4").arg(QString::fromStdString(scene.saving.core.audioDir()), id));
  // The tick hands the system level to the core and publishes it.
  ASSERT_TRUE(waitFor([&] {
    scene.clock->fire(50ms);
    return controller.sysLevel() > 0.1F && scene.saving.core.sysLevel() > 0.1F;
  }));
  scene.clock->advance(2.36s);
  scene.clock->fire(50ms);
  EXPECT_DOUBLE_EQ(controller.elapsedSinceStartSecs(), 2.36);

  const auto meeting = scene.saving.core.meeting(id.toStdString());
  const QString micWav = QString::fromStdString(meeting->mic_path);
  const QString sysWav = QString::fromStdString(meeting->sys_path);
  touch(micWav);
  ASSERT_TRUE(scene.stopRecording());

  EXPECT_EQ(phases.values(), (QList<Phase>{Phase::idle, Phase::preparing, Phase::recording, Phase::stopping,
                                           Phase::finalizing, Phase::done}));
  EXPECT_EQ(saving.values(), (QList<float>{0.0F, 0.5F, 1.0F, 0.0F}));
  EXPECT_FALSE(QFile::exists(micWav));
  EXPECT_FALSE(QFile::exists(sysWav));
  EXPECT_EQ(controller.lastSavedMic(), QString(micWav).replace(QStringLiteral(".wav"), QStringLiteral(".opus")));
  EXPECT_EQ(controller.lastSavedSys(), QString(sysWav).replace(QStringLiteral(".wav"), QStringLiteral(".opus")));
  EXPECT_FALSE(controller.lastError());
  EXPECT_EQ(lastCall(scene.saving.core, "transcribe_meeting")->arguments, std::vector{id.toStdString()});
  // Started by hand, the recording has no meeting application.
  EXPECT_EQ(scene.saving.core.callCount("library_set_meeting_app"), 0U);
  EXPECT_TRUE(controller.processing().isTranscribePolling());
  EXPECT_FALSE(scene.clock->isRunning(50ms)) << "the tick ends with the recording";
  // The recording's phase stays until the user has seen it.
  controller.stop();
  EXPECT_EQ(controller.phase(), Phase::done);
  controller.acknowledgeFinished();
  EXPECT_EQ(controller.phase(), Phase::idle);
  controller.acknowledgeFinished();
  EXPECT_EQ(controller.phase(), Phase::idle);
}

TEST(RecordingLifeCycle, ASavedRecordingLeftUnqueuedStartsNoPoll) {
  struct Row {
    const char* name;
    bool transcriptionOff;
    std::size_t queueRequests;
    std::optional<QString> error;
  };
  const Row rows[] = {
      {"transcription turned off", true, 0, std::nullopt},
      // The refusal is the meeting's transcription failure, shown in its detail, not the recording's error.
      {"the core refuses the job", false, 1, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::RecordingScene scene({}, !row.transcriptionOff);
    scene.saving.core.handlers().transcribe_meeting = [](const std::string&) {
      return CoreResult{"no model installed", false};
    };
    ASSERT_TRUE(scene.startRecording());
    ASSERT_TRUE(scene.stopRecording());
    EXPECT_EQ(scene.controller.phase(), Phase::done);
    EXPECT_EQ(scene.saving.core.callCount("transcribe_meeting"), row.queueRequests);
    // Kept waiting for its transcription with the save itself, only when it is to be transcribed.
    std::vector<std::string> kept;
    for (const auto& call : scene.saving.core.calls())
      if (call.function == "recording_finalize_meeting") kept.push_back(call.arguments.at(3));
    EXPECT_EQ(kept, std::vector<std::string>{row.transcriptionOff ? "false" : "true"});
    EXPECT_EQ(scene.controller.lastError(), row.error);
    EXPECT_FALSE(scene.controller.processing().isTranscribePolling());
  }
}

TEST(RecordingLifeCycle, AStopOutsideARecordingChangesNothing) {
  enum class Before { nothing, aFailedStart, aStopStillSaving };
  for (Before before : {Before::nothing, Before::aFailedStart, Before::aStopStillSaving}) {
    SCOPED_TRACE(int(before));
    test::RecordingScene scene;
    auto& controller = scene.controller;
    test::Gate gate;
    holdConversions(scene.saving.core, gate);
    if (before == Before::aFailedStart) {
      scene.saving.core.failNextStart("disk full");
      controller.start({});
    } else if (before == Before::aStopStillSaving) {
      ASSERT_TRUE(scene.startRecording());
      controller.stop();
    }
    const Phase phase = controller.phase();
    const std::size_t finishes = scene.saving.core.callCount("recording_finish");
    controller.stop();
    EXPECT_EQ(controller.phase(), phase);
    EXPECT_EQ(scene.saving.core.callCount("recording_finish"), finishes);
    gate.open();
    ASSERT_TRUE(before == Before::nothing || scene.waitUntilSaved());
  }
}

TEST(RecordingLifeCycle, EachFailureEndsTheRecordingWithItsMessage) {
  struct Row {
    const char* name;
    std::function<void(fake::FakeCore&)> script;
    bool stop;  // the failure comes with the stop
    QString error;
    // What the core was told: recording_mark_failed, or recording_fail_meeting for a failed saving.
    const char* coreTold;
  };
  const Row rows[] = {
      {"no handle from the start",
       [](fake::FakeCore& core) {
         core.handlers().recording_start = [] { return std::optional<RecordingHandleFfi>(); };
         core.handlers().recording_last_error = [] { return std::string(); };
       },
       false, QStringLiteral("recording_start returned nil"), nullptr},
      {"the core's reason for no handle", [](fake::FakeCore& core) { core.failNextStart("disk full"); }, false,
       QStringLiteral("disk full"), nullptr},
      {"system capture cannot start",
       [](fake::FakeCore& core) {
         core.handlers().recording_start = [] {
           return std::optional(RecordingHandleFfi{"m1", "/nonexistent-folder/m1.mic.wav", "/nonexistent-folder/m1.sys.wav"});
         };
       },
       false, QStringLiteral("sys start failed: "), "recording_mark_failed"},
      {"the core cannot start the microphone",
       [](fake::FakeCore& core) { core.handlers().recording_mark_sys_started = [] { return CoreResult{"mic busy", false}; }; },
       false, QStringLiteral("mark_sys_started failed: mic busy"), "recording_mark_failed"},
      {"no handle from the finish",
       [](fake::FakeCore& core) {
         core.handlers().recording_finish = [] { return std::optional<RecordingHandleFfi>(); };
         core.handlers().recording_last_error = [] { return std::string(); };
       },
       true, QStringLiteral("recording_finish returned nil"), nullptr},
      {"the microphone track cannot be converted",
       [](fake::FakeCore& core) {
         core.handlers().recording_convert_opus_track = [](const std::string&) { return CoreResult{"encoder broke", false}; };
       },
       true, QStringLiteral("opus: encoder broke"), "recording_fail_meeting"},
      {"the meeting cannot be finalised",
       [](fake::FakeCore& core) {
         core.handlers().recording_finalize_meeting = [](const std::string&, const std::string&, const std::string&, bool) {
           return SavedTracksFfi{CoreResult{"rename failed", false}, "", ""};
         };
       },
       true, QStringLiteral("opus: rename failed"), "recording_fail_meeting"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::RecordingScene scene;
    auto& controller = scene.controller;
    row.script(scene.saving.core);
    controller.start({});
    if (row.stop) {
      ASSERT_TRUE(waitFor([&] { return controller.phase() == Phase::recording; }));
      controller.stop();
    }
    ASSERT_TRUE(scene.waitUntilSaved());
    EXPECT_EQ(controller.phase(), Phase::failed);
    ASSERT_TRUE(controller.lastError());
    EXPECT_TRUE(controller.lastError()->startsWith(row.error)) << controller.lastError()->toStdString();
    if (row.coreTold != nullptr) {
      EXPECT_EQ(lastCall(scene.saving.core, row.coreTold)->arguments.back(), controller.lastError()->toStdString());
    }
    // Nothing of the recording runs on.
    EXPECT_FALSE(scene.clock->isRunning(50ms));
    EXPECT_FALSE(controller.recorder().isRecording());
    EXPECT_FALSE(controller.processing().isTranscribePolling());
  }
}

// Each conversion waits until both have begun: tracks encoded one after the other never get there.
TEST(RecordingLifeCycle, BothTracksAreConvertedAtOnce) {
  test::RecordingScene scene;
  std::mutex mutex;
  std::condition_variable arrived;
  int started = 0;
  scene.saving.core.handlers().recording_convert_opus_track = [&, convert = scene.saving.core.handlers().recording_convert_opus_track](
                                                                   const std::string& wav) {
    std::unique_lock lock(mutex);
    ++started;
    arrived.notify_all();
    if (!arrived.wait_for(lock, 20s, [&] { return started == 2; })) return CoreResult{"converted alone", false};
    lock.unlock();
    return convert(wav);
  };
  ASSERT_TRUE(scene.startRecording());
  ASSERT_TRUE(scene.stopRecording());
  EXPECT_EQ(scene.controller.phase(), Phase::done) << scene.controller.lastError().value_or(QString()).toStdString();
}

TEST(RecordingLifeCycle, AFailedSavingKeepsTheWavFiles) {
  test::RecordingScene scene;
  auto& controller = scene.controller;
  Trail<float> saving(controller, [&] { return controller.saveProgress(); });
  scene.saving.core.handlers().recording_convert_opus_track = [](const std::string&) { return CoreResult{"encoder broke", false}; };
  ASSERT_TRUE(scene.startRecording());
  const auto meeting = *scene.saving.core.meeting(controller.recordingId()->toStdString());
  touch(QString::fromStdString(meeting.mic_path));
  ASSERT_TRUE(scene.stopRecording());
  EXPECT_EQ(saving.values(), (QList<float>{0.0F, 0.5F, 0.0F}));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(meeting.mic_path)));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(meeting.sys_path)));
  EXPECT_EQ(scene.saving.core.meeting(meeting.id)->status, "failed");
}

TEST(RecordingLifeCycle, TheSavedTracksAreTheOnesTheCoreNamedWhereItNamedThem) {
  struct Row {
    std::string finalMic;
    std::string finalSys;
    const char* mic;  // "opus" for the converted track's own path
    const char* sys;
  };
  const Row rows[] = {
      {"/final/a.mic.opus", "/final/a.sys.opus", "/final/a.mic.opus", "/final/a.sys.opus"},
      {"/final/a.mic.opus", "", "/final/a.mic.opus", "opus"},
      {"", "/final/a.sys.opus", "opus", "/final/a.sys.opus"},
      {"", "", "opus", "opus"},
      // A line break is part of a file's name like any other character.
      {"/final/a\nb.mic.opus", "/final/a\nb.sys.opus", "/final/a\nb.mic.opus", "/final/a\nb.sys.opus"},
  };
  test::RecordingScene scene;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.finalMic + " | " + row.finalSys);
    scene.saving.finalMic = row.finalMic;
    scene.saving.finalSys = row.finalSys;
    ASSERT_TRUE(scene.startRecording());
    const auto meeting = *scene.saving.core.meeting(scene.controller.recordingId()->toStdString());
    const auto opus = [](const std::string& wav) { return QString::fromStdString(wav).replace(QStringLiteral(".wav"), QStringLiteral(".opus")); };
    ASSERT_TRUE(scene.stopRecording());
    EXPECT_EQ(scene.controller.lastSavedMic(), qstrcmp(row.mic, "opus") == 0 ? opus(meeting.mic_path) : QString::fromUtf8(row.mic));
    EXPECT_EQ(scene.controller.lastSavedSys(), qstrcmp(row.sys, "opus") == 0 ? opus(meeting.sys_path) : QString::fromUtf8(row.sys));
  }
}

TEST(RecordingLifeCycle, ASecondRecordingStartedBeforeTheFirstIsSavedKeepsItsOwnState) {
  test::RecordingScene scene;
  auto& controller = scene.controller;
  test::Gate gate;
  holdConversions(scene.saving.core, gate);
  ASSERT_TRUE(scene.startRecording());
  const auto first = *scene.saving.core.meeting(controller.recordingId()->toStdString());
  touch(QString::fromStdString(first.mic_path));
  controller.stop();
  ASSERT_TRUE(waitFor([&] { return controller.phase() == Phase::finalizing; }));

  ASSERT_TRUE(scene.startRecording());
  const QString second = *controller.recordingId();
  ASSERT_NE(second.toStdString(), first.id);
  gate.open();
  ASSERT_TRUE(waitFor([&] { return scene.saving.core.callCount("transcribe_meeting") == 1; }));

  EXPECT_EQ(lastCall(scene.saving.core, "transcribe_meeting")->arguments, std::vector{first.id});
  EXPECT_FALSE(QFile::exists(QString::fromStdString(first.mic_path)));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(first.sys_path)));
  EXPECT_EQ(controller.phase(), Phase::recording);
  EXPECT_EQ(controller.recordingId(), second);
  EXPECT_EQ(controller.saveProgress(), 0.0F);
  EXPECT_FALSE(controller.lastSavedMic());
  EXPECT_FALSE(controller.lastSavedSys());
  ASSERT_TRUE(scene.stopRecording());
  EXPECT_EQ(controller.phase(), Phase::done);
}

TEST(RecordingLifeCycle, AStartDuringARecordingLeavesItRunningAndStoppable) {
  test::RecordingScene scene;
  auto& controller = scene.controller;
  ASSERT_TRUE(scene.startRecording());
  const auto id = controller.recordingId();
  controller.start({});
  EXPECT_EQ(controller.phase(), Phase::recording);
  EXPECT_EQ(controller.recordingId(), id);
  EXPECT_FALSE(controller.lastError());
  EXPECT_EQ(scene.saving.core.callCount("recording_start"), 1U);
  ASSERT_TRUE(scene.stopRecording());
  EXPECT_EQ(controller.phase(), Phase::done);
}

// The core hears of the stop only once the system capture is closed, whatever the start was doing.
TEST(RecordingLifeCycle, AStopRightAfterTheStartLeavesNoCaptureRunning) {
  test::RecordingScene scene;
  auto& controller = scene.controller;
  std::optional<bool> capturingAtFinish;
  scene.saving.core.handlers().recording_finish = [&, finish = scene.saving.core.handlers().recording_finish] {
    capturingAtFinish = controller.recorder().isRecording();
    return finish();
  };
  controller.start({});
  controller.stop();
  // What the start sent back arrived before the saving ended.
  ASSERT_TRUE(scene.waitUntilSaved());
  EXPECT_EQ(capturingAtFinish, false);
  EXPECT_FALSE(controller.recorder().isRecording());
  EXPECT_EQ(controller.phase(), Phase::done);
}

// A start still opening its system track (here a pipe that nobody reads yet, so that opening it to write
// waits) holds the stop back, not the GUI thread: the stop returns at once, and the recording reaches the
// core's finish once the start has let go. A start asked for meanwhile follows that finish.
TEST(RecordingLifeCycle, AStopBehindAStartStillUnderWayLeavesTheGuiThreadFree) {
  test::RecordingScene scene;
  auto& controller = scene.controller;
  auto& core = scene.saving.core;
  std::string sysTrack;
  core.handlers().recording_start = [&sysTrack, start = core.handlers().recording_start] {
    auto handle = start();
    if (handle && sysTrack.empty() && mkfifo(handle->sys_path.c_str(), 0600) == 0) sysTrack = handle->sys_path;
    return handle;
  };
  std::atomic<bool> stopReturned = false;
  std::thread reader([&] {
    // Bounded, so that a stop that waits for the start fails this test instead of hanging it.
    EXPECT_TRUE(test::wait_until([&] { return stopReturned.load(); })) << "the stop never returned";
    QFile pipe(QString::fromStdString(sysTrack));
    if (pipe.open(QIODevice::ReadOnly)) pipe.readAll();
  });

  controller.start({});
  ASSERT_FALSE(sysTrack.empty());
  const QString first = *controller.recordingId();
  controller.stop();
  const Phase afterStop = controller.phase();
  const std::size_t finishesAfterStop = core.callCount("recording_finish");
  controller.start({0, QStringLiteral("zoom.us"), QStringLiteral("Zoom")});
  const std::size_t startsDuringStop = core.callCount("recording_start");
  stopReturned = true;
  const bool secondStarted = waitFor([&] { return controller.phase() == Phase::recording; });
  reader.join();

  EXPECT_EQ(afterStop, Phase::stopping);
  EXPECT_EQ(finishesAfterStop, 0U);
  EXPECT_EQ(startsDuringStop, 1U);
  ASSERT_TRUE(secondStarted);
  EXPECT_NE(controller.recordingId(), first);
  // The start that waited kept its meeting application.
  const auto named = lastCall(core, "library_set_meeting_app");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->arguments, (std::vector<std::string>{controller.recordingId()->toStdString(), "zoom.us", "Zoom", ""}));
  std::vector<std::string> order;
  for (const auto& call : core.calls())
    if (call.function == "recording_start" || call.function == "recording_finish") order.push_back(call.function);
  EXPECT_EQ(order, (std::vector<std::string>{"recording_start", "recording_finish", "recording_start"}));
  ASSERT_TRUE(scene.stopRecording());
  // Both were saved and queued for their transcription.
  std::vector<std::string> queued;
  for (const auto& call : core.calls())
    if (call.function == "transcribe_meeting") queued.push_back(call.arguments.at(0));
  std::vector<std::string> both{first.toStdString(), controller.recordingId()->toStdString()};
  std::ranges::sort(queued);
  std::ranges::sort(both);
  EXPECT_EQ(queued, both);
}

// The meeting application goes with each start: a failed start names no meeting after it, the next try
// records for it, and a start by hand afterwards is for no application.
TEST(RecordingLifeCycle, AFailedStartKeepsTheMeetingApplicationForTheNextTry) {
  test::RecordingScene scene;
  auto& controller = scene.controller;
  const MeetingTarget zoom{4242, QStringLiteral("zoom.us"), QStringLiteral("Zoom")};
  scene.saving.core.failNextStart("");
  controller.start(zoom);
  EXPECT_EQ(controller.phase(), Phase::failed);
  EXPECT_EQ(controller.lastError(), QStringLiteral("recording_start returned nil"));
  EXPECT_EQ(scene.saving.core.callCount("library_set_meeting_app"), 0U);

  ASSERT_TRUE(scene.startRecording(zoom));
  const auto stored = lastCall(scene.saving.core, "library_set_meeting_app");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->arguments, (std::vector<std::string>{controller.recordingId()->toStdString(), "zoom.us", "Zoom", ""}));
  ASSERT_TRUE(scene.stopRecording());
  ASSERT_TRUE(scene.startRecording());
  EXPECT_EQ(scene.saving.core.callCount("library_set_meeting_app"), 1U);
  ASSERT_TRUE(scene.stopRecording());
}

TEST(RecordingLifeCycle, APreArmedTapIsTakenOverOnlyWhenItListensToTheCapturedDevice) {
  for (bool defaultMoves : {false, true}) {
    SCOPED_TRACE(defaultMoves ? "default output moved after pre-arming" : "same default output");
    test::RecordingScene scene;
    auto& controller = scene.controller;
    test::NullSink headset("Headset", 48000, true);
    controller.preArm();
    ASSERT_TRUE(waitFor([&] { return controller.preArmedTap() != nullptr; }));
    const auto tap = controller.preArmedTap();
    EXPECT_EQ(tap->wrappedOutputDevice(), scene.audio.speakers().deviceID());
    // A second pre-arm while one is armed does nothing, at once: a tap armed by it would replace this one
    // before the start.
    controller.preArm();
    test::settleEvents();
    EXPECT_EQ(controller.preArmedTap(), tap);
    if (defaultMoves) test::pactl({"set-default-sink", headset.name()});

    ASSERT_TRUE(scene.startRecording());
    EXPECT_FALSE(controller.preArmedTap());
    EXPECT_EQ(controller.recorder().tap() == tap, !defaultMoves);
    EXPECT_EQ(tap->activated(), !defaultMoves);
    EXPECT_EQ(controller.devices().captureDeviceID(), defaultMoves ? headset.deviceID() : scene.audio.speakers().deviceID());
    // No pre-arming during a recording: none is armed once it has ended, when the stop has let everything
    // queued for the capture before it run.
    controller.preArm();
    ASSERT_TRUE(scene.stopRecording());
    EXPECT_FALSE(controller.preArmedTap());
  }
}

TEST(RecordingLifeCycle, TheMeetingApplicationsOwnSoundCardIsCapturedButNotAVirtualSink) {
  enum class Plays { soundCard, virtualSink, nowhere };
  for (Plays plays : {Plays::soundCard, Plays::virtualSink, Plays::nowhere}) {
    SCOPED_TRACE(int(plays));
    test::RecordingScene scene;
    auto& controller = scene.controller;
    test::NullSink headset("Headset", 48000, true);
    test::NullSink loopback("Loopback", 48000, false);
    std::optional<test::TonePlayer> meetingApp;
    if (plays != Plays::nowhere) meetingApp.emplace(plays == Plays::soundCard ? headset.name() : loopback.name(), 30.0, 0.2F);
    const qint64 pid = meetingApp ? meetingApp->pid() : QCoreApplication::applicationPid();
    if (meetingApp) {
      ASSERT_TRUE(waitFor([&] { return MeetingApplication::outputDevice(pid) != 0; }));
    }
    ASSERT_TRUE(scene.startRecording({static_cast<int32_t>(pid), QStringLiteral("pacat"), QStringLiteral("Player")}));
    const uint32_t expected = plays == Plays::soundCard ? headset.deviceID() : scene.audio.speakers().deviceID();
    EXPECT_EQ(controller.devices().captureDeviceID(), expected);
    EXPECT_EQ(controller.recorder().tap()->wrappedOutputDevice(), expected);
    const char* deviceName = plays == Plays::soundCard ? "Headset" : plays == Plays::virtualSink ? "Loopback" : "";
    EXPECT_EQ(controller.devices().meetingAppDeviceName(), QString::fromUtf8(deviceName));
    const auto stored = lastCall(scene.saving.core, "library_set_meeting_app");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->arguments, (std::vector<std::string>{controller.recordingId()->toStdString(), "pacat", "Player", ""}));
    ASSERT_TRUE(scene.stopRecording());
  }
}

}  // namespace
}  // namespace minutari::app
