// A whole recording on the core the application ships with, against a private audio server with a sound
// card and a microphone: what the stand-in core's scenarios promise holds for the real one.
#include "app/core/CoreRecords.h"
#include "app/recording/RecordingController.h"
#include "tests/app/support/QtPrinting.h"
#include "tests/support/env.hpp"
#include "tests/support/pulse_fixtures.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sstream>

namespace minutari::app {
namespace {

double durationSeconds(const QString& path) {
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"),
                                            QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
  ffprobe.waitForFinished(30000);
  return ffprobe.readAllStandardOutput().trimmed().toDouble();
}

std::unique_ptr<test::PrivatePulseServer> audioServerWithMicrophone() {
  return std::make_unique<test::PrivatePulseServer>(std::vector<std::string>{
      "module-null-sink sink_name=speakers sink_properties=device.class=sound", "module-sine-source source_name=mic"});
}

TEST(RecordingOnTheRealCore, ATwoSecondRecordingEndsDoneWithTwoOpusTracksAndNoWavLeft) {
  QTemporaryDir home;
  test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toStdString());
  // Transcription would fetch a model; the recording alone is under test.
  test::ScopedEnv noTranscribe("MNUTA_NO_TRANSCRIBE", "1");
  const auto audio = audioServerWithMicrophone();

  RecordingController controller;
  controller.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.phase() == Phase::recording; }, 15000))
      << controller.lastError().value_or(QString()).toStdString();
  QTest::qWait(2000);
  controller.stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.phase() == Phase::done || controller.phase() == Phase::failed; }, 30000));
  ASSERT_EQ(controller.phase(), Phase::done) << controller.lastError().value_or(QString()).toStdString();

  const QString id = *controller.recordingId();
  const auto meeting = takeRecord(ffi::library_get_meeting(id.toStdString()));
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->status, QStringLiteral("done"));
  EXPECT_EQ(meeting->micPath, controller.lastSavedMic());
  EXPECT_EQ(meeting->sysPath, controller.lastSavedSys());
  for (const QString& track : {*controller.lastSavedMic(), *controller.lastSavedSys()}) {
    EXPECT_TRUE(track.endsWith(QStringLiteral(".opus"))) << track.toStdString();
    EXPECT_GT(durationSeconds(track), 1.5) << track.toStdString();
  }
  const QDir audioDir(takeText(ffi::audio_dir_path()));
  EXPECT_TRUE(audioDir.entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty()) << audioDir.entryList().join(u' ').toStdString();
}

// Unloads the module loaded with this argument, as unplugging its device does.
void unloadModuleWith(const std::string& argument) {
  std::istringstream modules(test::pactl({"list", "short", "modules"}));
  std::string line;
  while (std::getline(modules, line)) {
    if (line.find(argument) != std::string::npos) test::pactl({"unload-module", line.substr(0, line.find('\t'))});
  }
}

// A recording that loses its microphone midway keeps going on the next one and says so; a restart of the
// audio server is survived by both tracks; the meeting is saved done with both tracks.
TEST(RecordingOnTheRealCore, ALostMicrophoneAndARestartedServerAreFollowedAndShown) {
  QTemporaryDir home;
  test::ScopedEnv dataHome("XDG_DATA_HOME", home.path().toStdString());
  test::ScopedEnv noTranscribe("MNUTA_NO_TRANSCRIBE", "1");
  const auto audio = std::make_unique<test::PrivatePulseServer>(std::vector<std::string>{
      "module-null-sink sink_name=speakers sink_properties=\"device.class=sound device.description=Speakers\"",
      "module-sine-source source_name=headset source_properties=device.description=Headset",
      "module-sine-source source_name=laptop source_properties=device.description=Laptop"});
  test::pactl({"set-default-source", "headset"});

  RecordingController controller;
  controller.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.phase() == Phase::recording; }, 15000))
      << controller.lastError().value_or(QString()).toStdString();
  EXPECT_EQ(controller.micCaptureWarning(), std::nullopt);

  unloadModuleWith("source_name=headset");
  test::pactl({"set-default-source", "laptop"});
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return controller.micCaptureWarning() == QStringLiteral("Microphone disconnected — recording from Laptop");
  }, 15000)) << controller.micCaptureWarning().value_or(QString()).toStdString();

  audio->restart();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return controller.sysCaptureWarning() == QStringLiteral("Audio server restarted — recording system audio from Speakers");
  }, 15000)) << controller.sysCaptureWarning().value_or(QString()).toStdString();
  EXPECT_EQ(controller.phase(), Phase::recording);
  // Long enough after the restart that each track must hold audio recorded since it.
  const double restartedAt = controller.elapsedSinceStartSecs();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.elapsedSinceStartSecs() >= restartedAt + 2.0; }, 15000));

  controller.stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.phase() == Phase::done || controller.phase() == Phase::failed; }, 30000));
  ASSERT_EQ(controller.phase(), Phase::done) << controller.lastError().value_or(QString()).toStdString();
  EXPECT_GT(durationSeconds(*controller.lastSavedMic()), 1.0) << controller.lastSavedMic()->toStdString();
  // With nothing playing into it, the test server's null sink feeds its monitor at about a third of real
  // time (parecord: 0.99 s of audio in 3 s), so here the system track's length follows no clock; that it
  // continues into the same file after a restart is the recorder's own test, with a tone playing.
  EXPECT_GT(durationSeconds(*controller.lastSavedSys()), 0.0) << controller.lastSavedSys()->toStdString();
}

}  // namespace
}  // namespace minutari::app
