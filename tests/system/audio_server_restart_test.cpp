// A call the application detected and the user chose to record, on an audio server that dies and comes
// back (a crash, an update, a restart of the user's sound service): the recording is not taken for the
// call's end, it goes on into the same files, the popover says it is reconnecting while the server is away,
// and the call's sound after the server's return is in both tracks. A server away longer than the recording
// waits for it ends the recording with the reason, and the next call is prompted and recorded as any call is.
// On PulseAudio, and under the "pipewire" label on PipeWire.
#include "tests/app/testing/NotificationBus.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/audio_signals.hpp"
#include "tests/system/AccessibilityBus.h"
#include "tests/system/Conversation.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"
#include "tests/system/ZoomCall.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <optional>
#include <cstdio>
#include <span>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

// The other side of the call as a steady tone, so that every tenth of a second of it can be looked for in
// the system track.
QString toneCall(const QTemporaryDir& dir) { return toneRecording(dir, QStringLiteral("tone.raw"), 10.0, 330.0, 0.3); }

// Seconds of sound in the track from `from` seconds on: the tenths of a second louder than -40 dBFS.
double soundingSecondsFrom(const QString& path, double from) {
  const auto decoded = decodedSamples(path);
  if (!decoded) return -1.0;
  const std::span samples(reinterpret_cast<const int16_t*>(decoded->constData()), static_cast<size_t>(decoded->size()) / 2);
  constexpr size_t tenth = decodedRate / 10;
  int sounding = 0;
  for (auto at = static_cast<size_t>(from * decodedRate); at + tenth <= samples.size(); at += tenth) {
    if (test::rms(samples.subspan(at, tenth)) > 0.01) ++sounding;
  }
  return sounding / 10.0;
}

// A user with a call under way that the application detected and the user chose to record ("Record" in the
// desktop notification), the popover open on it.
class AudioServerRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(desktop.startServer(QStringLiteral("body actions sound")));
    accessibility.emplace(desktop.bus());
    ASSERT_TRUE(accessibility->running());
    ASSERT_TRUE(writeSettings(user, QJsonObject{{QStringLiteral("onboarding_complete"), true}}));
    const QString tone = toneCall(scratch);
    ASSERT_FALSE(tone.isEmpty());

    app = std::make_unique<MinutariRun>(user, QStringList{QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + desktop.address()});
    ASSERT_TRUE(waitUntil([&] { return app->log().contains(QStringLiteral("detector started")) || !app->running(); }, minute)) << log();
    call.emplace(tone);
    std::optional<uint> prompt;
    ASSERT_TRUE(waitUntil([&] { return (prompt = desktop.idOf(QStringLiteral("Record meeting in Zoom?"))).has_value(); }, minute))
        << log();
    desktop.invokeAction(*prompt, QStringLiteral("Record"));
    ASSERT_TRUE(recordingBegun()) << log();
    ASSERT_TRUE(waitUntil([&] { return written(0) >= 5.0 && written(1) >= 5.0; }, minute)) << log();
    screen.emplace(*app);
    ASSERT_TRUE(screen->ready()) << log();
    ASSERT_TRUE(screen->openPopover()) << log();
  }

  std::string log() const { return app->log().toStdString(); }
  // Waits for the meeting being recorded and takes it, with its live tracks, as the test's meeting.
  bool recordingBegun() {
    const bool begun = waitUntil(
        [&] {
          meeting = queryValue(user.databasePath(), QStringLiteral("SELECT id FROM meetings WHERE status = 'recording'")).value_or(QString());
          return !meeting.isEmpty();
        },
        minute);
    if (begun) live = {field(QStringLiteral("mic_path")), field(QStringLiteral("sys_path"))};
    return begun;
  }
  QString field(const QString& column) const { return meetingField(user.databasePath(), meeting, column); }
  // Seconds on disk in the live track: 0 the microphone's, 1 the system audio's.
  double written(size_t track) const { return wavSeconds(live.at(track)); }
  // The meeting's saved track, as `written` numbers them.
  QString saved(size_t track) const { return field(track == 0 ? QStringLiteral("mic_path") : QStringLiteral("sys_path")); }

  UserSession user;
  test::NotificationBus desktop;
  std::optional<AccessibilityBusAnnouncer> accessibility;
  QTemporaryDir scratch;
  std::unique_ptr<MinutariRun> app;
  std::optional<ZoomCall> call;
  QString meeting;
  std::array<QString, 2> live;
  std::optional<ScreenUser> screen;
};

TEST_F(AudioServerRestart, DetectedRecordingGoesOnIntoTheSameFiles) {
  const std::array<double, 2> beforeKill{written(0), written(1)};
  user.killAudioServer();
  // Looked at while the server is away, well before the recording would give it up.
  EXPECT_TRUE(screen->waitFor(QStringLiteral("label"), QStringLiteral("Audio server stopped — reconnecting…"), 20'000)) << log();
  user.restartAudioServer();
  call->reconnect();
  QElapsedTimer sinceReturn;
  sinceReturn.start();
  const std::array<double, 2> atReturn{written(0), written(1)};

  // The call goes on, and so does its recording.
  const auto status = [&] { return field(QStringLiteral("status")); };
  ASSERT_TRUE(waitUntil([&] { return (written(0) >= atReturn[0] + 8.0 && written(1) >= atReturn[1] + 8.0) || status() != QStringLiteral("recording"); },
                        minute))
      << log();
  EXPECT_EQ(status(), QStringLiteral("recording")) << log();
  call->end();
  const double afterReturn = sinceReturn.elapsed() / 1000.0;
  ASSERT_TRUE(waitUntil([&] { return status() == QStringLiteral("done"); }, minute)) << log();

  // One meeting, its two tracks holding the call before the kill and after the return.
  EXPECT_EQ(queryRows(user.databasePath(), QStringLiteral("SELECT count(*) FROM meetings")), QStringList{QStringLiteral("1")});
  std::array<double, 2> soundAfterReturn{};
  for (size_t track = 0; track < live.size(); ++track) {
    SCOPED_TRACE(saved(track).toStdString());
    EXPECT_GE(decodedSeconds(saved(track)), beforeKill.at(track) + afterReturn - 2.0);
    soundAfterReturn.at(track) = soundingSecondsFrom(saved(track), beforeKill.at(track));
    EXPECT_GT(soundAfterReturn.at(track), 0.0);
  }
  std::printf("audio server restart: %.1f s recorded before the kill; after the return the call went on %.1f s, of which the "
              "microphone track holds %.1f s of sound and the system track %.1f s\n",
              beforeKill[0], afterReturn, soundAfterReturn[0], soundAfterReturn[1]);
}

// The server does not come back: the recording is saved with what it holds, and says why it ended early.
TEST_F(AudioServerRestart, ServerAwayForHalfAMinuteSavesTheRecordingWithTheReason) {
  const std::array<double, 2> beforeKill{written(0), written(1)};
  user.killAudioServer();
  ASSERT_TRUE(waitUntil([&] { return field(QStringLiteral("status")) == QStringLiteral("done"); }, 2 * minute)) << log();
  EXPECT_EQ(field(QStringLiteral("error")), QStringLiteral("Recording stopped: the audio server did not come back")) << log();
  for (size_t track = 0; track < live.size(); ++track) {
    SCOPED_TRACE(saved(track).toStdString());
    EXPECT_GE(decodedSeconds(saved(track)), beforeKill.at(track) - 0.2);
  }
}

// The server is away longer than the recording waits for it, and the call ends meanwhile: once the server is
// back, the next call of the same application is prompted and recorded as any call is, and the popover shows
// that recording, no longer the last one's reason for stopping.
TEST_F(AudioServerRestart, AfterAServerThatDidNotComeBackTheNextCallIsPromptedAndRecorded) {
  const QString gaveUp = QStringLiteral("Recording stopped: the audio server did not come back");
  const std::optional<uint> firstPrompt = desktop.idOf(QStringLiteral("Record meeting in Zoom?"));
  user.killAudioServer();
  call->end();
  ASSERT_TRUE(waitUntil([&] { return field(QStringLiteral("status")) == QStringLiteral("done"); }, 2 * minute)) << log();
  EXPECT_EQ(field(QStringLiteral("error")), gaveUp) << log();
  const auto popover = screen->openPopover();
  ASSERT_TRUE(popover) << log();
  EXPECT_TRUE(screen->waitFor(QStringLiteral("label"), gaveUp, 20'000)) << log();
  user.restartAudioServer();

  // A new call, its window in place of the last one's.
  call.reset();
  call.emplace(toneCall(scratch));
  QElapsedTimer sinceCall;
  sinceCall.start();
  std::optional<uint> prompt;
  ASSERT_TRUE(waitUntil([&] {
    prompt = desktop.idOf(QStringLiteral("Record meeting in Zoom?"));
    return prompt && prompt != firstPrompt;
  }, minute))
      << log();
  const double toPrompt = sinceCall.elapsed() / 1000.0;
  desktop.invokeAction(*prompt, QStringLiteral("Record"));
  const QString first = meeting;
  ASSERT_TRUE(recordingBegun()) << log();
  EXPECT_NE(meeting, first);
  ASSERT_TRUE(waitUntil([&] { return written(0) >= 3.0 && written(1) >= 3.0; }, minute)) << log();
  EXPECT_TRUE(screen->waitFor(QStringLiteral("label"), QStringLiteral("Recording"), 20'000)) << log();
  EXPECT_FALSE(popover->find(QStringLiteral("label"), gaveUp)) << "the last recording's reason is still shown";

  call->end();
  ASSERT_TRUE(waitUntil([&] { return field(QStringLiteral("status")) == QStringLiteral("done"); }, minute)) << log();
  EXPECT_EQ(queryRows(user.databasePath(), QStringLiteral("SELECT count(*) FROM meetings WHERE status = 'done'")),
            QStringList{QStringLiteral("2")});
  EXPECT_GT(soundingSecondsFrom(saved(1), 0.0), 0.0);
  std::printf("after a server that did not come back: the next call prompted %.1f s after it started\n", toPrompt);
}

}  // namespace
}  // namespace minutari::system_test
