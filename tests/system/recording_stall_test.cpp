// A recorded call through interruptions that stop audio from coming without ending anything: the
// application stopped for a while (heavy swapping, a debugger, a stopped process group) and the audio server
// stopped for a while, then an audio server killed and back twice. Both tracks of the saved meeting must stay
// in step with each other and with the meeting's clock: a sound the two tracks share sits at the same place
// in both after every interruption, the tracks are as long as each other, the audio the server still
// delivered is kept, and the stretches without audio are noted. The microphone here records the speakers
// themselves (a source remapped from their monitor), so every sound of the call is in both tracks at once.
// On PulseAudio, and under the "pipewire" label on PipeWire.
#include "tests/app/testing/MeetingAppStream.h"
#include "tests/app/testing/NotificationBus.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/audio_signals.hpp"
#include "tests/system/CallTones.h"
#include "tests/system/Conversation.h"
#include "tests/system/HeardSource.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/UserSession.h"
#include "tests/system/ZoomCall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;
// Longer than the server keeps for a record stream (4 MiB: about 22 s of 16-bit stereo at 48 kHz), so that
// PulseAudio loses part of it.
constexpr int stallSeconds = 25;

// The stretches of sound in a saved track, in seconds from its start: hundredths of a second louder than
// -30 dBFS, those less than 0.3 s apart made one.
std::vector<std::pair<double, double>> soundsIn(const QString& path) {
  std::vector<std::pair<double, double>> sounds;
  const auto decoded = decodedSamples(path);
  if (!decoded) return sounds;
  const std::span samples(reinterpret_cast<const int16_t*>(decoded->constData()), static_cast<size_t>(decoded->size()) / 2);
  constexpr size_t hundredth = decodedRate / 100;
  for (size_t at = 0; at + hundredth <= samples.size(); at += hundredth) {
    if (test::rms(samples.subspan(at, hundredth)) <= 0.03) continue;
    const double from = static_cast<double>(at) / decodedRate;
    const double to = from + 0.01;
    if (!sounds.empty() && from - sounds.back().second < 0.3) sounds.back().second = to;
    else sounds.emplace_back(from, to);
  }
  return sounds;
}

// The audio server's processes or the application stopped for `seconds` and continued, as a debugger or a
// stopped process group does; returns once they run again, or with `killedAfter`, once they were killed that
// many seconds later.
bool stall(const std::vector<qint64>& pids, int seconds, std::optional<int> killedAfter = std::nullopt) {
  QString list;
  for (const qint64 pid : pids) list += QStringLiteral(" %1").arg(pid);
  QString command = QStringLiteral("kill -STOP%1; sleep %2; kill -CONT%1").arg(list).arg(seconds);
  if (killedAfter) command += QStringLiteral("; sleep %2; kill -KILL%1").arg(list).arg(*killedAfter);
  QProcess stopper;
  stopper.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
  return stopper.waitForFinished((seconds + killedAfter.value_or(0)) * 1000 + minute) && stopper.exitCode() == 0;
}

// A user recording a detected Zoom call ("Record" in the desktop notification) whose other side is silent
// but for the tones the test plays into the speakers.
class RecordingStall : public ::testing::Test {
 protected:
  explicit RecordingStall(const std::vector<std::string>& devices = {"module-remap-source source_name=mic master=speakers.monitor"})
      : user(devices) {}

  // Before the application starts: what the desktop has going besides it.
  virtual void prepareDesktop() {}
  // What the far side of the call plays, over and over: silence when empty.
  virtual QString farSide() { return {}; }

  void SetUp() override {
    sinceStart.start();
    ASSERT_NO_FATAL_FAILURE(prepareDesktop());
    ASSERT_TRUE(desktop.startServer(QStringLiteral("body actions sound")));
    ASSERT_TRUE(writeSettings(user, QJsonObject{{QStringLiteral("onboarding_complete"), true}}));
    startApp();
    ASSERT_TRUE(waitUntil([&] { return app->log().contains(QStringLiteral("detector started")) || !app->running(); }, minute)) << log();
    call.emplace(farSide());
    std::optional<uint> prompt;
    ASSERT_TRUE(waitUntil([&] { return (prompt = desktop.idOf(QStringLiteral("Record meeting in Zoom?"))).has_value(); }, minute))
        << log();
    desktop.invokeAction(*prompt, QStringLiteral("Record"));
    answeredAt = sinceStart.elapsed() / 1000.0;
    ASSERT_TRUE(waitUntil(
        [&] {
          meeting = queryValue(user.databasePath(), QStringLiteral("SELECT id FROM meetings WHERE status = 'recording'")).value_or(QString());
          return !meeting.isEmpty();
        },
        minute))
        << log();
    live = {field(QStringLiteral("mic_path")), field(QStringLiteral("sys_path"))};
    ASSERT_TRUE(goesOn(2.0)) << log();
  }

  std::string log() const { return app->log().toStdString(); }
  QString field(const QString& column) const { return meetingField(user.databasePath(), meeting, column); }
  void startApp() {
    app = std::make_unique<MinutariRun>(user, QStringList{QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + desktop.address(),
                                                           QStringLiteral("MNUTA_NO_TRANSCRIBE=1")});
  }
  // Seconds on disk in the live track: 0 the microphone's, 1 the system audio's.
  double written(size_t track) const { return wavSeconds(live.at(track)); }
  // Whether both live tracks grow by `seconds` while the recording goes on.
  bool goesOn(double seconds) const {
    const std::array<double, 2> from{written(0), written(1)};
    return waitUntil([&] { return written(0) >= from[0] + seconds && written(1) >= from[1] + seconds; }, minute);
  }  // The audio server killed, with the other side's `player`, away until both captures have seen it go
  // (`outage` outages of the recording before it) and for `awaySeconds` at least, longer than a note's shortest
  // stretch (PipeWire would otherwise be back before either noticed), then brought back with the call's streams.
  void serverAwayFor(int awaySeconds, int outage, std::unique_ptr<test::MeetingAppStream>& player) {
    QElapsedTimer away;
    away.start();
    user.killAudioServer();
    player.reset();
    const auto count = [&](const QString& text) { return static_cast<int>(app->log().count(text)); };
    ASSERT_TRUE(waitUntil(
        [&] {
          return count(QStringLiteral("mic stream error")) > outage &&
                 count(QStringLiteral("audio server connection lost")) > outage && away.elapsed() >= awaySeconds * 1000;
        },
        minute))
        << log();
    user.restartAudioServer();
    call->reconnect();
  }

  // Plays a short tone into the speakers, as the other side speaking a word; it is in both tracks.
  void beep() {
    const QString tone = toneRecording(scratch, QStringLiteral("beep%1.raw").arg(beeps.size()), 0.4, 1000.0, 0.5);
    ASSERT_FALSE(tone.isEmpty());
    beeps.push_back(std::make_unique<test::MeetingAppStream>(QStringLiteral("zoom"), QStringList{
        QStringLiteral("--playback"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
        QStringLiteral("--channels=1"), tone}));
  }
  // Ends the call and waits for the meeting to be saved.
  void endCall() {
    beeps.clear();
    call->end();
    ASSERT_TRUE(waitUntil([&] { return field(QStringLiteral("status")) == QStringLiteral("done"); }, 2 * minute)) << log();
    EXPECT_THAT(field(QStringLiteral("error")), ::testing::AnyOf(QString(), QStringLiteral("NULL"))) << log();
  }
  QString notes() const {
    return queryValue(user.databasePath(), QStringLiteral("SELECT recovery_note FROM meeting_notes WHERE meeting_id = '%1'").arg(meeting))
        .value_or(QString());
  }
  // The application's account of where each track starts and of the audio that never came, each stretch of
  // silence in place of it.
  void printFills() const {
    const QRegularExpression fill(QStringLiteral(
        "(no (microphone|system) audio for \\d+ ms at \\d+ ms into the track|(microphone|system) track starts with \\d+ ms of silence)"));
    for (auto found = fill.globalMatch(app->log()); found.hasNext();) std::printf("  %s\n", qPrintable(found.next().captured(0)));
  }
  // Whether the log tells of a second or more of silence for audio of `side` ("microphone", "system" or
  // either) that never came: shorter fills are not noted.
  bool filledASecond(const QString& side = QStringLiteral("microphone|system")) const {
    const QRegularExpression fill(QStringLiteral("no (%1) audio for (\\d+) ms").arg(side));
    for (auto found = fill.globalMatch(app->log()); found.hasNext();)
      if (found.next().captured(2).toInt() >= 1000) return true;
    return false;
  }
  QString saved(size_t track) const { return field(track == 0 ? QStringLiteral("mic_path") : QStringLiteral("sys_path")); }
  // What a suspend stops: the audio server, the application and the meeting application's streams, all at once.
  bool stallEverything(int seconds) const {
    std::vector<qint64> pids(user.audioServerPids().begin(), user.audioServerPids().end());
    pids.push_back(app->pid());
    for (const qint64 pid : call->streamPids()) pids.push_back(pid);
    for (const auto& tone : beeps) pids.push_back(tone->pid());
    // A stream that has ended has no process any more: 0, which would stop this test's own process group.
    std::erase_if(pids, [](qint64 pid) { return pid <= 0; });
    return stall(pids, seconds);
  }
  // The saved tracks are as long as each other, and the `tones` played sit at the same offset between them
  // after the stall as at the start; the same stall is noted on each track or on neither.
  void expectInStep(const char* run, size_t tones) const {
    expectTonesInStep(run, tones);
    // A null sink's server renders the time it was stopped as silence of its own, which no track misses.
    EXPECT_EQ(pauses(QStringLiteral("Microphone")), pauses(QStringLiteral("System audio"))) << notes().toStdString();
    EXPECT_LE(pauses(QStringLiteral("System audio")), 1) << notes().toStdString();
  }
  // The microphone starts a little after the system audio, later on a busy machine; a stall must not move the
  // tracks against each other from there.
  void expectTonesInStep(const char* run, size_t tones) const {
    const std::array<double, 2> lengths{decodedSeconds(saved(0)), decodedSeconds(saved(1))};
    EXPECT_NEAR(lengths[0], lengths[1], 0.2);
    const std::array<std::vector<std::pair<double, double>>, 2> sounds{soundsIn(saved(0)), soundsIn(saved(1))};
    ASSERT_EQ(sounds[0].size(), tones) << log();
    ASSERT_EQ(sounds[1].size(), tones) << log();
    const double startOffset = sounds[0][0].first - sounds[1][0].first;
    EXPECT_NEAR(startOffset, 0.0, 0.1);
    for (size_t tone = 0; tone < tones; ++tone) {
      const double offset = sounds[0][tone].first - sounds[1][tone].first;
      std::printf("%s: tone %zu at %.3f s (microphone) and %.3f s (system audio), offset %+.3f s\n", run, tone,
                  sounds[0][tone].first, sounds[1][tone].first, offset);
      EXPECT_NEAR(offset, startOffset, 0.05) << "tone " << tone;
    }
    std::printf("%s: tracks %.2f s (microphone) and %.2f s (system audio); notes: %s\n", run, lengths[0], lengths[1],
                qPrintable(notes()));
    printFills();
  }
  // The notes of one side's stalls.
  qsizetype pauses(const QString& side) const {
    return notes().count(QRegularExpression(side + QStringLiteral(" paused from \\d+:\\d\\d to \\d+:\\d\\d")));
  }

  UserSession user;
  test::NotificationBus desktop;
  QTemporaryDir scratch;
  std::unique_ptr<MinutariRun> app;
  std::optional<ZoomCall> call;
  std::vector<std::unique_ptr<test::MeetingAppStream>> beeps;
  // Since the test began, and when the prompt was answered by that measure.
  QElapsedTimer sinceStart;
  double answeredAt = 0.0;
  QString meeting;
  std::array<QString, 2> live;
};

TEST_F(RecordingStall, TracksStayInStepThroughAStalledApplicationAndAStalledServer) {
  beep();
  ASSERT_TRUE(goesOn(2.0)) << log();
  ASSERT_TRUE(stall({app->pid()}, stallSeconds));
  ASSERT_TRUE(goesOn(2.0)) << log();
  beep();
  ASSERT_TRUE(goesOn(2.0)) << log();
  std::vector<qint64> server(user.audioServerPids().begin(), user.audioServerPids().end());
  ASSERT_TRUE(stall(server, stallSeconds));
  ASSERT_TRUE(goesOn(2.0)) << log();
  beep();
  ASSERT_TRUE(goesOn(2.0)) << log();
  ASSERT_NO_FATAL_FAILURE(endCall());

  // The tones before the stalls, after the application's and after the server's.
  expectTonesInStep("stalls", 3);
  const QRegularExpression pause(QStringLiteral("(Recording|Microphone|System audio) paused from \\d+:\\d\\d to \\d+:\\d\\d"));
  EXPECT_GE(notes().count(pause), 1) << notes().toStdString();
  // The microphone's silence is noted whenever it got a second of it: on PulseAudio its backlog may hold the
  // whole stall.
  EXPECT_EQ(filledASecond(QStringLiteral("microphone")),
            notes().contains(QStringLiteral("Microphone paused from")))
      << notes().toStdString();
}

// A suspend stops everything at once: no audio is captured, and the tracks must go on from the same place
// and stay so to the end of the meeting: a tone every five seconds for a minute after the stall shows a drift
// that builds up only later, and an end that one track holds longer than the other.
TEST_F(RecordingStall, TracksStayInStepWhenEverythingStopsAtOnce) {
  beep();
  ASSERT_TRUE(goesOn(2.0)) << log();
  ASSERT_TRUE(stallEverything(20));
  ASSERT_TRUE(goesOn(2.0)) << log();
  constexpr size_t tonesAfter = 12;
  for (size_t tone = 0; tone < tonesAfter; ++tone) {
    beep();
    ASSERT_TRUE(goesOn(5.0)) << log();
  }
  ASSERT_NO_FATAL_FAILURE(endCall());
  expectInStep("everything stopped", tonesAfter + 1);
}

// The application killed a while after a stall: the meeting its next start recovers is what the stop would
// have saved, the silence in place, the notes of the stall kept beside the recovery's own.
TEST_F(RecordingStall, AKillAfterAStallIsRecoveredInStep) {
  QElapsedTimer sinceLive;
  sinceLive.start();
  beep();
  ASSERT_TRUE(goesOn(2.0)) << log();
  // Longer than PulseAudio keeps of a stopped application's microphone, so that both tracks miss audio.
  ASSERT_TRUE(stall({app->pid()}, 25));
  ASSERT_TRUE(goesOn(2.0)) << log();
  constexpr size_t tonesAfter = 3;
  for (size_t tone = 0; tone < tonesAfter; ++tone) {
    beep();
    ASSERT_TRUE(goesOn(5.0)) << log();
  }
  ASSERT_TRUE(waitUntil([&] { return pauses(QStringLiteral("Microphone")) == 1 && pauses(QStringLiteral("System audio")) == 1; },
                        minute))
      << notes().toStdString();
  const QStringList stallNotes = notes().split(u'\n');
  const double live = sinceLive.elapsed() / 1000.0;
  app->kill();
  beeps.clear();
  call->end();
  startApp();
  ASSERT_TRUE(waitUntil([&] { return field(QStringLiteral("status")) == QStringLiteral("done"); }, 2 * minute)) << log();
  EXPECT_TRUE(notes().contains(QStringLiteral("Recovered after Minutari stopped during the recording"))) << notes().toStdString();
  for (const QString& note : stallNotes) EXPECT_TRUE(notes().contains(note)) << note.toStdString();
  // Both tracks began before the meeting showed as recording: they hold at least the time since, all but what
  // the kill cut off.
  for (size_t track = 0; track < 2; ++track) EXPECT_GE(decodedSeconds(saved(track)), live - 0.2) << track;
  expectInStep("killed after a stall", tonesAfter + 1);
}

// The application killed two seconds after a stall, while the tracks' clocks still held what came since: what
// reached the files is recovered in step, and each track is as long as the recording had got, what never
// reached it silence at its end.
TEST_F(RecordingStall, AKillSoonAfterAStallIsRecoveredInStep) {
  QElapsedTimer sinceLive;
  sinceLive.start();
  beep();
  ASSERT_TRUE(goesOn(2.0)) << log();
  ASSERT_TRUE(stall({app->pid()}, 25, 2));
  const double live = sinceLive.elapsed() / 1000.0;
  ASSERT_TRUE(app->waitForExit(minute));
  beeps.clear();
  call->end();
  startApp();
  ASSERT_TRUE(waitUntil([&] { return field(QStringLiteral("status")) == QStringLiteral("done"); }, 2 * minute)) << log();
  EXPECT_TRUE(notes().contains(QStringLiteral("Recovered after Minutari stopped during the recording"))) << notes().toStdString();
  std::printf("killed soon after a stall: %.2f s of the call before the kill, %.2f s and %.2f s in the tracks\n", live,
              decodedSeconds(saved(0)), decodedSeconds(saved(1)));
  expectTonesInStep("killed soon after a stall", 1);
  for (size_t track = 0; track < 2; ++track) EXPECT_GE(decodedSeconds(saved(track)), live - 0.5) << track;
}

// Two outages of the audio server in one recording, as a desktop's server that crashes and is brought back:
// how long into the call the first comes, how long the server stays away at least, and how long both tracks
// record after each return.
struct TwoOutages {
  const char* name;
  double firstKillAfterSeconds;
  int awaySeconds;
  double runningAfterSeconds;
};

void PrintTo(const TwoOutages& outages, std::ostream* out) { *out << outages.name; }

class RecordingThroughOutages : public RecordingStall, public ::testing::WithParamInterface<TwoOutages> {};

TEST_P(RecordingThroughOutages, EveryServerOutageOfARecordingKeepsTheAudioBeforeItAndIsNoted) {
  const TwoOutages& outages = GetParam();
  // A steady tone from the other side, played again once the server is back: every moment of it the server
  // delivered is in the tracks.
  const QString tone = toneRecording(scratch, QStringLiteral("steady.raw"), 60.0, 1000.0, 0.5);
  ASSERT_FALSE(tone.isEmpty());
  const auto play = [&] {
    return std::make_unique<test::MeetingAppStream>(QStringLiteral("zoom"), conversationStream(), tone);
  };
  auto steady = play();
  QElapsedTimer sinceFirstKill;
  std::array<double, 2> killedAt{};
  for (size_t outage = 0; outage < killedAt.size(); ++outage) {
    ASSERT_TRUE(goesOn(outage == 0 ? outages.firstKillAfterSeconds : outages.runningAfterSeconds)) << log();
    killedAt.at(outage) = sinceFirstKill.isValid() ? sinceFirstKill.elapsed() / 1000.0 : 0.0;
    if (!sinceFirstKill.isValid()) sinceFirstKill.start();
    ASSERT_NO_FATAL_FAILURE(serverAwayFor(outages.awaySeconds, static_cast<int>(outage), steady));
    steady = play();
  }
  ASSERT_TRUE(goesOn(outages.runningAfterSeconds)) << log();
  steady.reset();
  ASSERT_NO_FATAL_FAILURE(endCall());

  // Each outage is a stretch of silence in the other side's tone, which begins where the audio before the kill
  // ends: each track holds as much of the call between those ends as passed between the kills. The tone is in
  // the microphone's track too, at the same places.
  const std::array<double, 2> lengths{decodedSeconds(saved(0)), decodedSeconds(saved(1))};
  EXPECT_NEAR(lengths[0], lengths[1], 0.2);
  const std::array<std::vector<std::pair<double, double>>, 2> sounds{soundsIn(saved(0)), soundsIn(saved(1))};
  ASSERT_EQ(sounds[1].size(), 3u) << log();
  ASSERT_EQ(sounds[0].size(), 3u) << log();
  const double startOffset = sounds[0][0].first - sounds[1][0].first;
  const char* track[] = {"microphone", "system audio"};
  for (size_t side = 0; side < 2; ++side) {
    const double between = sounds.at(side)[1].second - sounds.at(side)[0].second;
    std::printf("%s, %s: the tone stops at %.3f s and %.3f s into the track; the kills were %.3f s apart, "
                "%.3f s of the track lie between them; the track is %.2f s\n",
                outages.name, track[side], sounds.at(side)[0].second, sounds.at(side)[1].second, killedAt[1], between, lengths.at(side));
    EXPECT_GE(between, killedAt[1] - 0.2) << track[side] << " audio missing before the second kill";
  }
  for (size_t outage = 0; outage < 2; ++outage) {
    const double stopOffset = sounds[0][outage].second - sounds[1][outage].second;
    std::printf("%s: the tone before outage %zu stops %+.3f s later in the microphone track than in the system track\n",
                outages.name, outage + 1, stopOffset - startOffset);
    EXPECT_NEAR(stopOffset, startOffset, 0.2) << "audio missing before kill " << outage + 1;
  }
  // After each outage the tone goes on in both tracks at the same place: where it stops, which both captures
  // hear while they run, shows it. Where it starts shows it only on the system side: an input that was opened
  // again may take a while before it hands over audio (PipeWire's remapped source here, up to a second), but
  // none of the microphone's audio goes before the system track's.
  for (size_t outage = 1; outage < 3; ++outage) {
    const double startsOffset = sounds[0][outage].first - sounds[1][outage].first;
    const double stopsOffset = sounds[0][outage].second - sounds[1][outage].second;
    std::printf("%s: the tone after outage %zu at %.3f-%.3f s in the microphone track and %.3f-%.3f s in the "
                "system track (offsets %+.3f s and %+.3f s, %+.3f s at the start)\n",
                outages.name, outage, sounds[0][outage].first, sounds[0][outage].second, sounds[1][outage].first,
                sounds[1][outage].second, startsOffset, stopsOffset, startOffset);
    EXPECT_NEAR(stopsOffset, startOffset, 0.05) << "after outage " << outage << log();
    EXPECT_GE(startsOffset, startOffset - 0.05) << "after outage " << outage << log();
  }
  // Each outage noted once on each track, however the notes are worded.
  std::printf("%s: notes: %s\n", outages.name, qPrintable(notes()));
  printFills();
  const QStringList noted = notes().split(u'\n');
  for (const QString& side : {QStringLiteral("Microphone"), QStringLiteral("System audio")}) {
    const QRegularExpression note(QStringLiteral("^%1 (disconnected|paused) from \\d+:\\d\\d to ").arg(side));
    EXPECT_EQ(noted.filter(note).size(), 2) << side.toStdString() << ": " << notes().toStdString();
  }
}

// The application killed a while after the audio server came back from an outage: the outage's notes were
// stored as soon as it was over, and the recovery keeps them beside its own, both tracks in step.
TEST_F(RecordingStall, AKillAfterAnOutagesReturnKeepsItsNotes) {
  const QString tone = toneRecording(scratch, QStringLiteral("steady.raw"), 60.0, 1000.0, 0.5);
  ASSERT_FALSE(tone.isEmpty());
  const auto play = [&] { return std::make_unique<test::MeetingAppStream>(QStringLiteral("zoom"), conversationStream(), tone); };
  auto steady = play();
  ASSERT_TRUE(goesOn(8.0)) << log();
  ASSERT_NO_FATAL_FAILURE(serverAwayFor(8, 0, steady));
  steady = play();
  ASSERT_TRUE(goesOn(15.0)) << log();
  const QString noted = notes();
  std::printf("an outage's return: notes stored before the kill: %s\n", qPrintable(noted));
  app->kill();
  steady.reset();
  call->end();
  startApp();
  ASSERT_TRUE(waitUntil([&] { return field(QStringLiteral("status")) == QStringLiteral("done"); }, 2 * minute)) << log();
  std::printf("an outage's return: tracks %.2f s and %.2f s; notes: %s\n", decodedSeconds(saved(0)), decodedSeconds(saved(1)),
              qPrintable(notes()));
  for (const QString& side : {QStringLiteral("Microphone"), QStringLiteral("System audio")}) {
    const QRegularExpression note(QStringLiteral("^%1 (disconnected|paused) from \\d+:\\d\\d to \\d+:\\d\\d$").arg(side));
    EXPECT_EQ(noted.split(u'\n').filter(note).size(), 1) << side.toStdString() << " before the kill: " << noted.toStdString();
    EXPECT_EQ(notes().split(u'\n').filter(note).size(), 1) << side.toStdString() << ": " << notes().toStdString();
  }
  EXPECT_NEAR(decodedSeconds(saved(0)), decodedSeconds(saved(1)), 0.2);
}

// Short outages close together, and those of a desktop whose server crashed twice during a call.
INSTANTIATE_TEST_SUITE_P(RecordingStall, RecordingThroughOutages,
                         ::testing::Values(TwoOutages{"short", 3.0, 3, 3.0}, TwoOutages{"long", 15.0, 13, 19.0}),
                         [](const auto& outages) { return std::string(outages.param.name); });

// A call on a desktop as users have it: the far side played by the meeting application into the speakers, the
// user's voice into a microphone of its own (a source fed by a player of its own through a sink of its own),
// both players going on for the whole call, so that a stall of the server blocks them too, and beside the
// application a plain capture of each source: what was really heard. Each side plays a tone every five
// seconds at the same call time; the saved tracks must hold each pair of tones as far apart as they were
// heard, through every fault, to within 50 ms.
class CallOnADesktop : public RecordingStall {
 protected:
  CallOnADesktop()
      : RecordingStall({"module-null-sink sink_name=micfeed", "module-remap-source source_name=mic master=micfeed.monitor"}) {}

  void prepareDesktop() override {
    ASSERT_TRUE(pactl({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}));
    ASSERT_TRUE(pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")}));
    far = tonedSpeech(scratch, QStringLiteral("far.raw"), 1000.0);
    const QString mine = tonedSpeech(scratch, QStringLiteral("mine.raw"), 700.0);
    ASSERT_FALSE(far.isEmpty() || mine.isEmpty());
    heardSince.start();
    const auto since = std::chrono::steady_clock::now();
    heardFar.emplace(QStringLiteral("speakers.monitor"), decodedRate, since);
    heardMic.emplace(QStringLiteral("mic"), decodedRate, since);
    voice.emplace(QStringLiteral("me"), conversationStream() << QStringLiteral("--device=micfeed"), mine);
  }
  QString farSide() override { return far; }

  // The processes a stall of the user's desktop stops besides the server and the application: the players.
  std::vector<qint64> players() const {
    std::vector<qint64> pids = call->streamPids();
    pids.push_back(voice->pid());
    return pids;
  }

  // A command of the audio server's own tool; whether it succeeded.
  static bool pactl(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess tool;
    tool.start(QStringLiteral("/usr/bin/pactl"), arguments);
    const bool done = tool.waitForFinished(30'000) && tool.exitCode() == 0;
    if (output != nullptr) *output = tool.readAllStandardOutput();
    return done;
  }
  // The default output becomes `sink` and the far side's stream moves there.
  bool switchOutput(const QString& sink) const {
    QByteArray listed;
    if (!pactl({QStringLiteral("set-default-sink"), sink}) ||
        !pactl({QStringLiteral("--format=json"), QStringLiteral("list"), QStringLiteral("sink-inputs")}, &listed))
      return false;
    for (const QJsonValue input : QJsonDocument::fromJson(listed).array()) {
      const QJsonObject stream = input.toObject();
      if (stream.value(QStringLiteral("properties")).toObject().value(QStringLiteral("application.process.binary")).toString() !=
          QStringLiteral("zoom"))
        continue;
      return pactl({QStringLiteral("move-sink-input"), QString::number(stream.value(QStringLiteral("index")).toInt()), sink});
    }
    return false;
  }

  // The call ends and is saved; the tones of its tracks are held against what was heard beside it.
  void expectHeardInStep(const char* run) {
    ASSERT_NO_FATAL_FAILURE(endCall());
    voice.reset();
    heardFar->stop();
    heardMic->stop();
    const double heardAhead = answeredAt - (sinceStart.elapsed() - heardSince.elapsed()) / 1000.0;
    const auto tonesOf = [&](size_t track, const HeardSource& heard) {
      const auto decoded = decodedSamples(saved(track));
      return matchTones(tonesIn(decoded.value_or(QByteArray()), decodedRate), heard.tones(), heardAhead);
    };
    const auto steps = stepsBetween(tonesOf(0, *heardMic), tonesOf(1, *heardFar));
    const std::array<double, 2> lengths{decodedSeconds(saved(0)), decodedSeconds(saved(1))};
    std::printf("%s: tracks %.2f s (microphone) and %.2f s (system audio); notes: %s\n", run, lengths[0], lengths[1],
                qPrintable(notes()));
    for (const StepAtTone& step : steps) {
      std::printf("%s: tones at %.2f s: microphone minus system %+.3f s in the tracks, %+.3f s heard; moved %+.3f s\n", run,
                  step.micAt, step.trackOffset, step.heardOffset, step.drift);
    }
    printFills();
    EXPECT_NEAR(lengths[0], lengths[1], 0.2);
    ASSERT_GE(steps.size(), 4u) << log();
    for (const StepAtTone& step : steps) EXPECT_NEAR(step.drift, 0.0, 0.05) << "tones at " << step.micAt << " s";
  }

  QString far;
  std::optional<HeardSource> heardFar;
  std::optional<HeardSource> heardMic;
  QElapsedTimer heardSince;
  std::optional<test::MeetingAppStream> voice;
};

// The audio server alone stops for a while, as a server that hangs does; the application and the meeting
// application go on, and their streams wait for it.
class ServerStall : public CallOnADesktop, public ::testing::WithParamInterface<int> {};

TEST_P(ServerStall, TheTracksHoldTheCallAsItWasHeard) {
  ASSERT_TRUE(goesOn(12.0)) << log();
  std::vector<qint64> server(user.audioServerPids().begin(), user.audioServerPids().end());
  ASSERT_TRUE(stall(server, GetParam()));
  ASSERT_TRUE(goesOn(40.0)) << log();
  expectHeardInStep("server stalled");
  EXPECT_EQ(notes().isEmpty(), !filledASecond()) << notes().toStdString();
}

// The user switches the output to a headset during the call and back, as a desktop's sound settings do: the
// default output changes and the call's stream is moved there. The application follows each switch; once the
// far side is back on the speakers, the tracks hold it where it was heard. (What the headset played is judged
// by no capture of its own: one begun later cannot be put on the speakers' timeline to the millisecond.)
TEST_F(CallOnADesktop, AnOutputSwitchedAndBackKeepsTheFarSideWhereItWasHeard) {
  ASSERT_TRUE(pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=headset"),
                     QStringLiteral("sink_properties=\"device.description=Headset device.class=sound\"")}));
  ASSERT_TRUE(goesOn(18.0)) << log();
  ASSERT_TRUE(switchOutput(QStringLiteral("headset"))) << log();
  ASSERT_TRUE(goesOn(19.4)) << log();
  ASSERT_TRUE(switchOutput(QStringLiteral("speakers"))) << log();
  ASSERT_TRUE(goesOn(25.0)) << log();
  expectHeardInStep("output switched and back");
}

INSTANTIATE_TEST_SUITE_P(OwnMicrophone, ServerStall, ::testing::Values(5, 10, 20),
                         [](const auto& seconds) { return std::to_string(seconds.param) + "s"; });

}  // namespace
}  // namespace minutari::system_test
