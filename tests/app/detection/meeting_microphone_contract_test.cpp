// The detector's hold on the recorded microphone, over a real recording on the core the application ships
// with and a private audio server whose microphone plays a tone.
#include "app/bridge/CoreRecords.h"
#include "app/detection/AppLaunchWatcher.h"
#include "app/detection/AudioActivityWatcher.h"
#include "app/detection/ControllerRecordingControl.h"
#include "app/detection/MeetingDetector.h"
#include "app/recording/RecordingController.h"
#include "tests/app/testing/SilentAudioWatcher.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;

const QString zoom = QStringLiteral("us.zoom.Zoom");

// Keeps the one prompt's answer for the test to give.
class HeldPrompt : public MeetingPrompts {
 public:
  void postMeetingPrompt(const QString&, const QString&, Answer answer) override { answer_ = std::move(answer); }
  void postAutoStarted(const QString&) override {}
  void withdrawPrompt(const QString&) override { answer_ = {}; }

  void answer(Choice choice) { std::exchange(answer_, {})(choice); }

 private:
  Answer answer_;
};

// A sound card to record from and a microphone playing a tone, both the server's defaults.
class AudioServerWithTone {
 public:
  AudioServerWithTone() {
    test::pactl({"set-default-sink", speakers_.name()});
    test::pactl({"set-default-source", microphone_.name()});
  }

 private:
  test::PrivatePulseServer server_{{}};
  test::NullSink speakers_{"Speakers", 48000, true};
  test::SineSource microphone_{"Microphone"};
};

// The core clears its mute flag when a recording's microphone starts, with the first system buffer; the
// recording of a meeting whose application has its microphone muted must not take that moment as an unmute.
TEST(MeetingMicrophoneOnTheRealCore, AMutedMeetingsRecordingIsSilentFromItsMicrophonesStartUntilTheUnmute) {
  QTemporaryDir home;
  test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toStdString());
  AudioServerWithTone audio;
  RecordingController controller({.transcribe = false});
  HeldPrompt prompt;
  QTemporaryDir noProcesses;
  auto launches = std::make_unique<AppLaunchWatcher>(1h, ProcessIdentities(noProcesses.path()));
  auto watcher = test::silentAudioWatcher();
  AudioActivityWatcher& reports = *watcher;
  MeetingDetector detector(std::make_unique<ControllerRecordingControl>(controller), prompt,
                           MeetingDetector::Watchers{std::move(launches), std::move(watcher)});
  detector.start();

  Q_EMIT reports.meetingStarted({zoom, 0});
  Q_EMIT reports.inputStateSnapshot({{zoom, false}});
  prompt.answer(MeetingPrompts::Choice::record);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.phase() == Phase::recording; }, 15000))
      << controller.lastError().value_or(QString()).toStdString();
  const auto meeting = takeRecord(ffi::library_get_meeting(controller.recordingId()->toStdString()));
  ASSERT_TRUE(meeting);
  // Three seconds of 16-bit input at 48 kHz have reached the file. The server may open a new stream with a
  // gap of up to two seconds, which carries no level; the tone follows it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(meeting->micPath.shown()).size() > 3 * 96000 + 44; }, 15000));
  EXPECT_EQ(ffi::mic_level(), 0.0F);

  Q_EMIT reports.inputStateSnapshot({{zoom, true}});
  EXPECT_TRUE(QTest::qWaitFor([&] { return ffi::mic_level() > 0.1F; }, 15000));
  controller.stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.phase() == Phase::done || controller.phase() == Phase::failed; }, 30000));
}

}  // namespace
}  // namespace minutari::app
