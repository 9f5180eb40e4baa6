#include "app/player/MeetingAudioPlayer.h"
#include "app/player/MeetingVideo.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/Latin1Folder.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/ManualOutputClock.h"
#include "tests/app/testing/PlayerFixture.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/audio_signals.hpp"

#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stop_token>
#include <thread>
#include <vector>

namespace minutari::app {
namespace {

// An output whose own thread renders without pause while it plays, as an audio server's client thread asks
// for more whenever its queue has room: a teardown meets a render in progress nearly every time.
class BusyOutput final : public AudioOutput {
 public:
  explicit BusyOutput(std::atomic<int64_t>& blocksRendered) : blocksRendered_(blocksRendered) {}
  ~BusyOutput() override { close(); }

  std::expected<void, QString> open(Render render, Lost) override {
    render_ = std::move(render);
    thread_ = std::jthread([this](const std::stop_token& stop) {
      std::vector<float> block(480 * static_cast<size_t>(channels));
      while (!stop.stop_requested()) {
        if (!playing_) {
          std::this_thread::yield();
          continue;
        }
        render_(block);
        ++blocksRendered_;
      }
    });
    return {};
  }
  void setPlaying(bool playing) override { playing_ = playing; }
  void discardQueued() override {}
  int64_t queuedFrames() const override { return 0; }
  void close() override {
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
  }

 private:
  Render render_;
  std::atomic<bool> playing_{false};
  std::atomic<int64_t>& blocksRendered_;
  std::jthread thread_;
};

class MeetingAudioPlayerTest : public ::testing::Test {
 protected:
  // Until every job of the pool has ended and handed its result to the GUI thread.
  static void settlePool() { test::settleWork(); }
  void loadFully(const Meeting& meeting) { ASSERT_TRUE(test::loadFully(player, meeting)); }
  // A meeting whose stored tracks are Ogg Opus tones (the microphone's 2 s mono at 440 Hz and 0.25, the system's
  // at 660 Hz and 0.5), which the player reads as they are.
  Meeting withStoredTracks(const QString& id, const std::vector<int16_t>& sys, uint16_t sysChannels) {
    Meeting meeting;
    meeting.id = id;
    meeting.micPath = meeting.playbackMicPath = playback.dir() + QStringLiteral("/%1.mic.opus").arg(id);
    meeting.sysPath = playback.dir() + QStringLiteral("/%1.sys.opus").arg(id);
    test::writeStoredTrack(meeting.playbackMicPath.shown(), test::tone_i16(96000, 1, 440, 0.25));
    test::writeStoredTrack(meeting.sysPath.shown(), sys, sysChannels);
    return meeting;
  }
  // The left channel's value in the middle of what was rendered since the last look.
  float heardLevel() {
    const auto samples = clock.takeRendered();
    return samples.empty() ? -1.0F : samples[samples.size() / 2 & ~size_t{1}];
  }

  fake::FakeCore core;
  test::ScriptedPlayback playback{core};
  test::ManualOutputClock clock;
  MeetingAudioPlayer player{clock.factory()};
};

TEST_F(MeetingAudioPlayerTest, LoadPublishesTheLongestTrackAndNormalisedPeaksOfTheStoredTracks) {
  const auto meeting = playback.meeting(QStringLiteral("A"), 2.0, 3.5);
  playback.setPeaks(meeting.playbackMicPath.shown(), {0.1F, 0.5F, 0.25F});
  QSignalSpy loading(&player, &MeetingAudioPlayer::isLoadingWaveformsChanged);
  loadFully(meeting);
  EXPECT_EQ(player.loadedMeetingID(), QStringLiteral("A"));
  EXPECT_FALSE(player.loadError());
  EXPECT_DOUBLE_EQ(player.durationSecs(), 3.5);
  EXPECT_EQ(player.micWaveform(), (QList<float>{0.2F, 1.0F, 0.5F}));
  EXPECT_TRUE(player.sysWaveform().isEmpty());
  EXPECT_EQ(loading.count(), 2);
  EXPECT_FALSE(player.hasVideo());
  // Peaks come from the stored tracks, 800 each.
  const auto calls = core.calls();
  const auto peaks = std::count_if(calls.begin(), calls.end(), [&](const fake::Call& call) {
    return call.function == "waveform_buckets" && call.arguments.at(1) == "800" &&
           (call.arguments.at(0) == meeting.playbackMicPath.toStdString() || call.arguments.at(0) == meeting.sysPath.toStdString());
  });
  EXPECT_EQ(peaks, 2);
}

// A library under a folder named in Latin-1: the player finds, plays and draws the tracks by their names' bytes.
TEST_F(MeetingAudioPlayerTest, TracksUnderAFolderNamedInLatin1ArePlayedAndDrawnByTheirBytes) {
  auto meeting = withStoredTracks(QStringLiteral("L"), test::tone_i16(96000, 1, 660, 0.5), 1);
  const test::Latin1Folder folder(playback.dir());
  meeting.micPath = meeting.playbackMicPath = folder.moveIn(meeting.playbackMicPath.shown());
  meeting.sysPath = folder.moveIn(meeting.sysPath.shown());
  loadFully(meeting);
  ASSERT_FALSE(player.loadError()) << player.loadError()->toStdString();
  EXPECT_DOUBLE_EQ(player.durationSecs(), 2.0);
  player.togglePlayPause();
  clock.advance(0.5);
  const auto heard = clock.takeRendered();
  ASSERT_FALSE(heard.empty());
  // Both tones, at 0.25 and 0.5, are heard together.
  EXPECT_GT(std::abs(std::ranges::max(heard, {}, [](float sample) { return std::abs(sample); })), 0.6F);
  const auto calls = core.calls();
  for (const FilePath& track : {meeting.playbackMicPath, meeting.sysPath}) {
    EXPECT_TRUE(std::ranges::any_of(calls, [&](const fake::Call& call) {
      return call.function == "waveform_buckets" && call.arguments.at(0) == track.toStdString();
    })) << track.shown().toStdString();
  }
}

TEST_F(MeetingAudioPlayerTest, LoadingTheLoadedMeetingAgainDoesNothingEvenAfterMissingFiles) {
  auto meeting = playback.meeting(QStringLiteral("A"), 1, 1);
  QFile::remove(meeting.sysPath.shown());
  player.load(meeting);
  EXPECT_EQ(player.loadError(), QStringLiteral("audio files missing"));
  EXPECT_FALSE(player.isLoadingWaveforms());
  QFile(meeting.sysPath.shown()).open(QIODevice::WriteOnly);
  player.load(meeting);
  EXPECT_EQ(player.loadError(), QStringLiteral("audio files missing"));
  EXPECT_EQ(core.callCount("playback_wav_for_opus"), 0U);

  // Another meeting in between makes the first load anew.
  loadFully(playback.meeting(QStringLiteral("B"), 1, 1));
  loadFully(meeting);
  EXPECT_FALSE(player.loadError());
  EXPECT_TRUE(player.isPlayable());
  EXPECT_EQ(player.loadedMeetingID(), QStringLiteral("A"));
}

TEST_F(MeetingAudioPlayerTest, ASupersededLoadLeavesNoTrace) {
  const auto first = playback.meeting(QStringLiteral("A"), 9, 9);
  playback.setPeaks(first.playbackMicPath.shown(), {1.0F});
  auto gate = playback.latch(first.playbackMicPath.shown());
  player.load(first);
  const auto second = playback.meeting(QStringLiteral("B"), 2, 2);
  playback.setPeaks(second.sysPath.shown(), {0.5F, 1.0F});
  loadFully(second);

  gate->open();
  // A's decoding ends now, and its result has landed once the work has settled.
  ASSERT_TRUE(test::waitFor([&] { return core.callCount("playback_wav_for_opus") == 4; }));
  settlePool();
  EXPECT_EQ(player.loadedMeetingID(), QStringLiteral("B"));
  EXPECT_DOUBLE_EQ(player.durationSecs(), 2.0);
  EXPECT_TRUE(player.micWaveform().isEmpty());
  EXPECT_EQ(player.sysWaveform(), (QList<float>{0.5F, 1.0F}));
  EXPECT_EQ(clock.outputsOpened(), 1);
}

TEST_F(MeetingAudioPlayerTest, AnOutputOpenedForASupersededLoadIsDropped) {
  const auto first = playback.meeting(QStringLiteral("A"), 9, 9);
  test::Gate firstOutput;
  std::atomic<int> outputsAsked{0};
  MeetingAudioPlayer gated{[&, make = clock.factory()] {
    if (outputsAsked++ == 0) firstOutput.pass();
    return make();
  }};
  gated.load(first);
  const bool firstWaits = test::waitFor([&] { return outputsAsked == 1; });
  const bool secondLoaded = test::loadFully(gated, playback.meeting(QStringLiteral("B"), 2, 2));
  firstOutput.open();
  ASSERT_TRUE(firstWaits);
  ASSERT_TRUE(secondLoaded);

  settlePool();
  EXPECT_EQ(clock.outputsOpened(), 2);
  EXPECT_EQ(gated.loadedMeetingID(), QStringLiteral("B"));
  EXPECT_DOUBLE_EQ(gated.durationSecs(), 2.0);
  EXPECT_EQ(core.callCount("waveform_buckets"), 2U);
}

TEST_F(MeetingAudioPlayerTest, WaveformsOfASupersededLoadAreDropped) {
  const auto first = playback.meeting(QStringLiteral("A"), 9, 9);
  playback.setPeaks(first.playbackMicPath.shown(), {1.0F});
  auto gate = playback.latchPeaks(first.playbackMicPath.shown());
  player.load(first);
  const bool firstPlayable = test::waitForLoad(player) && player.isPlayable() && player.isLoadingWaveforms();
  const auto second = playback.meeting(QStringLiteral("B"), 2, 2);
  playback.setPeaks(second.sysPath.shown(), {0.5F, 1.0F});
  const bool secondLoaded = test::loadFully(player, second);
  gate->open();
  ASSERT_TRUE(firstPlayable);
  ASSERT_TRUE(secondLoaded);

  settlePool();
  EXPECT_EQ(core.callCount("waveform_buckets"), 4U);
  EXPECT_TRUE(player.micWaveform().isEmpty());
  EXPECT_EQ(player.sysWaveform(), (QList<float>{0.5F, 1.0F}));
  EXPECT_FALSE(player.isLoadingWaveforms());
}

TEST_F(MeetingAudioPlayerTest, AFailureOfASupersededLoadIsDropped) {
  const auto first = playback.meeting(QStringLiteral("A"), 1, 1);
  playback.failDecoding(first.playbackMicPath.shown(), "corrupt");
  auto gate = playback.latch(first.playbackMicPath.shown());
  player.load(first);
  loadFully(playback.meeting(QStringLiteral("B"), 1, 1));
  gate->open();
  settlePool();
  EXPECT_FALSE(player.loadError());
  EXPECT_TRUE(player.isPlayable());
}

TEST_F(MeetingAudioPlayerTest, DecodingFailuresNameTheTrackAsADiagnostic) {
  const auto meeting = playback.meeting(QStringLiteral("A"), 1, 1);
  playback.failDecoding(meeting.sysPath.shown(), R"(bad "page" in C:\x's)" "\n");
  loadFully(meeting);
  EXPECT_EQ(player.loadError(),
            QStringLiteral(R"(audio load failed: DecodeError(message: "sys decode failed: bad \"page\" in C:\\x\'s\n"))"));
  EXPECT_FALSE(player.isLoadingWaveforms());
  EXPECT_FALSE(player.isPlayable());

  // A failing microphone track stops before the system track is tried.
  const auto other = playback.meeting(QStringLiteral("B"), 1, 1);
  playback.failDecoding(other.playbackMicPath.shown(), "gone");
  loadFully(other);
  EXPECT_EQ(player.loadError(), QStringLiteral(R"(audio load failed: DecodeError(message: "mic decode failed: gone"))"));
  EXPECT_EQ(core.calls().back().arguments.at(0), other.playbackMicPath.toStdString());
}

TEST_F(MeetingAudioPlayerTest, CopiesThatDoNotParseOrAnOutputThatCannotOpenFailTheLoad) {
  const auto meeting = playback.meeting(QStringLiteral("A"), 1, 1);
  const QString notWav = playback.dir() + QStringLiteral("/not.wav");
  QFile file(notWav);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("plain text, not audio");
  file.close();
  playback.replaceCopy(meeting.sysPath.shown(), notWav);
  loadFully(meeting);
  EXPECT_EQ(player.loadError(), QStringLiteral("audio load failed: ") + notWav + QStringLiteral(": not a WAV file"));

  clock.failOpens(QStringLiteral("pa_context_connect failed: Connection refused"));
  loadFully(playback.meeting(QStringLiteral("B"), 1, 1));
  EXPECT_EQ(player.loadError(), QStringLiteral("audio load failed: pa_context_connect failed: Connection refused"));
  EXPECT_EQ(player.durationSecs(), 0);
}

TEST_F(MeetingAudioPlayerTest, ACopyWithoutFramesIsLeftOutAndTheOtherPlays) {
  const auto meeting = playback.meeting(QStringLiteral("A"), 0, 1.5);
  loadFully(meeting);
  EXPECT_FALSE(player.loadError());
  EXPECT_DOUBLE_EQ(player.durationSecs(), 1.5);
  player.togglePlayPause();
  clock.advance(0.1);
  EXPECT_NEAR(heardLevel(), 0.5F, 1e-3);
}

// Stored tracks the player can read are played as they are: no copy is made before the meeting plays,
// each track is heard where it is and a muted track comes back in step.
TEST_F(MeetingAudioPlayerTest, StoredOpusTracksPlayWithoutCopiesMixedWhereverPlaybackIs) {
  const Meeting meeting = withStoredTracks(QStringLiteral("A"), test::tone_i16(144000, 2, 660, 0.5), 2);
  loadFully(meeting);
  ASSERT_FALSE(player.loadError()) << player.loadError()->toStdString();
  EXPECT_DOUBLE_EQ(player.durationSecs(), 3.0);
  EXPECT_EQ(core.callCount("playback_wav_for_opus"), 0U);

  // The root mean square of the left side over the next tenth of a second; two tones add as powers.
  const auto heardRms = [&] {
    clock.takeRendered();
    clock.advance(0.1);
    const auto samples = clock.takeRendered();
    double sum = 0;
    for (size_t at = 0; at < samples.size(); at += 2) sum += samples[at] * samples[at];
    return std::sqrt(sum / static_cast<double>(samples.size() / 2));
  };
  const double mic = 0.25 / std::sqrt(2.0);
  const double sys = 0.5 / std::sqrt(2.0);
  player.togglePlayPause();
  EXPECT_NEAR(heardRms(), std::hypot(mic, sys), 0.02);
  player.seek(2500);
  EXPECT_NEAR(heardRms(), sys, 0.02) << "past the microphone track's end";
  player.seek(500);
  player.setTrackMode(AudioTrackMode::sys);
  EXPECT_NEAR(heardRms(), sys, 0.02);
  player.setTrackMode(AudioTrackMode::mic);
  EXPECT_NEAR(heardRms(), mic, 0.02);
  ASSERT_TRUE(test::waitFor([&] { return std::abs(player.positionSecs() - 0.7) < 1e-3; })) << player.positionSecs();
}

TEST_F(MeetingAudioPlayerTest, SeeksAreClampedToTheMeeting) {
  const auto meeting = playback.meeting(QStringLiteral("A"), 300, 0.5, 0.0F, 0.0F);
  player.seek(5000);
  EXPECT_EQ(player.positionSecs(), 0);
  loadFully(meeting);
  for (const auto& [ms, secs] : {std::pair<int64_t, double>{-500, 0.0}, {600000, 300.0}, {12345, 12.345}}) {
    player.seek(ms);
    EXPECT_DOUBLE_EQ(player.positionSecs(), secs) << ms;
  }
  player.seekToSecs(std::nan(""));
  EXPECT_EQ(player.positionSecs(), 0);
}

TEST_F(MeetingAudioPlayerTest, PlayNearTheEndStartsAgainFromTheBeginning) {
  loadFully(playback.meeting(QStringLiteral("A"), 60, 60, 0.0F, 0.0F));
  for (const auto& [ms, playsFrom] : {std::pair<int64_t, double>{59950, 0.0}, {59800, 59.8}}) {
    if (player.isPlaying()) player.togglePlayPause();
    player.seek(ms);
    player.togglePlayPause();
    ASSERT_TRUE(player.isPlaying());
    clock.advance(0.1);
    ASSERT_TRUE(test::waitFor([&] { return std::abs(player.positionSecs() - (playsFrom + 0.1)) < 1e-3; }))
        << ms << " plays at " << player.positionSecs();
  }
}

TEST_F(MeetingAudioPlayerTest, TheEndStopsPlayingAndPlayThenRewindsThoughThePublishedPositionLags) {
  loadFully(playback.meeting(QStringLiteral("A"), 1.0, 0.5));
  player.seek(800);
  player.togglePlayPause();
  clock.advance(0.5);
  ASSERT_TRUE(test::waitFor([&] { return !player.isPlaying(); }));
  EXPECT_FALSE(clock.playing());
  // The published position may still say 0.8; the clock is at the end, so play starts from 0.
  player.togglePlayPause();
  clock.takeRendered();
  clock.advance(0.1);
  EXPECT_NEAR(heardLevel(), 0.75F, 1e-3);
  ASSERT_TRUE(test::waitFor([&] { return player.positionSecs() > 0.05 && player.positionSecs() < 0.2; }));
}

TEST_F(MeetingAudioPlayerTest, AudioAskedForDuringASeekComesFromTheNewPosition) {
  // Both tracks are heard in the first second, only the system track after it.
  loadFully(playback.meeting(QStringLiteral("A"), 1, 10));
  player.togglePlayPause();
  clock.advance(0.1);
  ASSERT_NEAR(heardLevel(), 0.75F, 1e-3);
  clock.renderWhenDiscarding(0.05);
  player.seek(5000);
  const auto samples = clock.takeRendered();
  ASSERT_FALSE(samples.empty());
  EXPECT_TRUE(std::ranges::all_of(samples, [](float sample) { return std::abs(sample - 0.5F) < 1e-3; }));
  clock.renderWhenDiscarding(0);
  clock.advance(0.1);
  ASSERT_TRUE(test::waitFor([&] { return std::abs(player.positionSecs() - 5.15) < 1e-3; })) << player.positionSecs();
}

TEST_F(MeetingAudioPlayerTest, ScheduledSeeksWaitForTheirMeeting) {
  const auto a = playback.meeting(QStringLiteral("A"), 10, 10, 0.0F, 0.0F);
  const auto b = playback.meeting(QStringLiteral("B"), 10, 10, 0.0F, 0.0F);
  player.scheduleSeek(5000, QStringLiteral("A"));
  loadFully(b);
  EXPECT_EQ(player.positionSecs(), 0);
  loadFully(a);
  EXPECT_DOUBLE_EQ(player.positionSecs(), 5.0);

  // Performed at once for the loaded meeting; a second one replaces the first.
  player.scheduleSeek(2000, QStringLiteral("A"));
  EXPECT_DOUBLE_EQ(player.positionSecs(), 2.0);
  player.scheduleSeek(3000, QStringLiteral("B"));
  player.scheduleSeek(7000, QStringLiteral("B"));
  loadFully(b);
  EXPECT_DOUBLE_EQ(player.positionSecs(), 7.0);

  // Queued for the meeting being loaded while its duration is still 0.
  auto gate = playback.latch(a.playbackMicPath.shown());
  player.load(a);
  player.scheduleSeek(4000, QStringLiteral("A"));
  EXPECT_EQ(player.positionSecs(), 0);
  gate->open();
  ASSERT_TRUE(test::waitForLoad(player));
  EXPECT_DOUBLE_EQ(player.positionSecs(), 4.0);
}

TEST_F(MeetingAudioPlayerTest, TrackModeSetsTheMixLiveAndIsKeptAcrossLoads) {
  QSignalSpy changes(&player, &MeetingAudioPlayer::trackModeChanged);
  player.setTrackMode(AudioTrackMode::both);
  EXPECT_EQ(changes.count(), 0);
  player.setTrackMode(AudioTrackMode::mic);
  loadFully(playback.meeting(QStringLiteral("A"), 5, 5));
  loadFully(playback.meeting(QStringLiteral("B"), 5, 5));
  EXPECT_EQ(player.trackMode(), AudioTrackMode::mic);
  player.togglePlayPause();
  for (const auto& [mode, level] : {std::pair{AudioTrackMode::mic, 0.25F}, {AudioTrackMode::sys, 0.5F},
                                    {AudioTrackMode::both, 0.75F}}) {
    player.setTrackMode(mode);
    clock.advance(0.05);
    EXPECT_NEAR(heardLevel(), level, 1e-3) << static_cast<int>(mode);
  }
  EXPECT_EQ(changes.count(), 3);
}

TEST_F(MeetingAudioPlayerTest, AShorterTrackIsSilentAfterItsEnd) {
  loadFully(playback.meeting(QStringLiteral("A"), 0.5, 2));
  player.seek(1000);
  player.togglePlayPause();
  clock.advance(0.1);
  EXPECT_NEAR(heardLevel(), 0.5F, 1e-3);
}

TEST_F(MeetingAudioPlayerTest, ADeletedVideoFileMeansAudioOnlyWithoutAnError) {
  auto meeting = playback.meeting(QStringLiteral("A"), 1, 1);
  meeting.windowPath = playback.dir() + QStringLiteral("/gone.mp4");
  loadFully(meeting);
  EXPECT_FALSE(player.loadError());
  EXPECT_FALSE(player.hasVideo());
  EXPECT_EQ(player.video(), nullptr);
  EXPECT_TRUE(player.isPlayable());
}

TEST_F(MeetingAudioPlayerTest, AnUnreadableVideoIsSkippedAndTheAudioPlays) {
  auto meeting = playback.meeting(QStringLiteral("A"), 1, 1);
  meeting.windowPath = playback.dir() + QStringLiteral("/broken.mp4");
  QFile broken(meeting.windowPath.shown());
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write(QByteArray(4096, 'x'));
  broken.close();
  test::LoggedMessages logged;
  loadFully(meeting);
  const QStringList skipped = logged.texts().filter(QStringLiteral("window video skipped: "));
  ASSERT_EQ(skipped.size(), 1) << logged.texts().join(u'\n').toStdString();
  EXPECT_GT(skipped.first().size(), QStringLiteral("window video skipped: ").size()) << "without a reason";
  EXPECT_FALSE(player.loadError());
  EXPECT_FALSE(player.hasVideo());
  EXPECT_TRUE(player.isPlayable());
}

TEST_F(MeetingAudioPlayerTest, LoadResetsThePopOutAndTearsTheLastMeetingDown) {
  loadFully(playback.meeting(QStringLiteral("A"), 3, 3));
  player.setVideoPoppedOut(true);
  player.togglePlayPause();
  player.seek(1000);
  player.setTrackMode(AudioTrackMode::sys);
  const auto next = playback.meeting(QStringLiteral("B"), 1, 1);
  auto gate = playback.latch(next.playbackMicPath.shown());
  player.load(next);
  EXPECT_FALSE(player.videoPoppedOut());
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(player.positionSecs(), 0);
  EXPECT_EQ(player.durationSecs(), 0);
  EXPECT_TRUE(player.isLoadingWaveforms());
  EXPECT_FALSE(player.isPlayable());
  EXPECT_EQ(player.trackMode(), AudioTrackMode::sys);
  player.togglePlayPause();
  EXPECT_FALSE(player.isPlaying());
  gate->open();
  ASSERT_TRUE(test::waitForLoad(player));
}

TEST_F(MeetingAudioPlayerTest, LoadingAnotherMeetingWhilePlayingWaitsForTheRenderInProgress) {
  std::atomic<int64_t> blocksRendered{0};
  auto busy = std::make_unique<MeetingAudioPlayer>([&] { return std::make_unique<BusyOutput>(blocksRendered); });
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(test::loadFully(*busy, playback.meeting(QStringLiteral("M%1").arg(round), 2, 2)));
    busy->togglePlayPause();
    const int64_t before = blocksRendered;
    ASSERT_TRUE(test::waitFor([&] { return blocksRendered > before + 10; }));
  }
  // Closing the detail while it plays tears the player down the same way.
  busy.reset();
}

// The meeting's files renamed after it was loaded, as a summary renames them: the meeting given under its new
// names plays, whether its load found nothing under the old ones or it already plays from the files it opened.
TEST_F(MeetingAudioPlayerTest, TheLoadedMeetingFollowsItsRenamedFiles) {
  const Meeting meeting = withStoredTracks(QStringLiteral("A"), test::tone_i16(96000, 1, 660, 0.5), 1);
  const auto renamedAs = [&](const Meeting& from, const QString& title) {
    Meeting renamed = from;
    renamed.micPath = renamed.playbackMicPath = playback.dir() + QStringLiteral("/%1.mic.opus").arg(title);
    renamed.sysPath = playback.dir() + QStringLiteral("/%1.sys.opus").arg(title);
    EXPECT_TRUE(QFile::rename(from.playbackMicPath.shown(), renamed.playbackMicPath.shown()));
    EXPECT_TRUE(QFile::rename(from.sysPath.shown(), renamed.sysPath.shown()));
    return renamed;
  };
  const Meeting standup = renamedAs(meeting, QStringLiteral("Standup"));
  player.load(meeting);
  EXPECT_EQ(player.loadError(), QStringLiteral("audio files missing"));
  loadFully(standup);
  ASSERT_FALSE(player.loadError()) << player.loadError()->toStdString();
  EXPECT_DOUBLE_EQ(player.durationSecs(), 2.0);

  player.togglePlayPause();
  clock.advance(0.5);
  const Meeting review = renamedAs(standup, QStringLiteral("Review"));
  player.load(review);
  settlePool();
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(clock.outputsOpened(), 1) << "reloaded what plays";
  clock.takeRendered();
  clock.advance(0.1);
  EXPECT_FALSE(clock.takeRendered().empty());
  EXPECT_TRUE(test::waitFor([&] { return player.positionSecs() > 0.5; })) << player.positionSecs();
}

// The player over a real audio server that dies and comes back: the meeting that was loaded plays again from
// where it was heard, and one loaded while the server was away plays once it is back, neither loaded again.
TEST(MeetingAudioPlayerOnAudioServer, ReconnectsOnceTheServerIsBack) {
  fake::FakeCore core;
  test::ScriptedPlayback playback{core};
  test::PrivatePulse server({"module-null-sink sink_name=speakers"});
  MeetingAudioPlayer player;
  ASSERT_TRUE(test::loadFully(player, playback.meeting(QStringLiteral("A"), 3, 3)));
  ASSERT_TRUE(player.isPlayable()) << player.loadError().value_or(QString()).toStdString();
  player.seek(1500);

  server.kill();
  ASSERT_TRUE(test::waitFor([&] { return !player.isPlayable() && player.loadError(); }));
  EXPECT_TRUE(player.loadError()->startsWith(QStringLiteral("audio load failed: "))) << player.loadError()->toStdString();
  server.restart();
  ASSERT_TRUE(test::waitFor([&] { return player.isPlayable(); }));
  EXPECT_FALSE(player.loadError());
  EXPECT_EQ(player.loadedMeetingID(), QStringLiteral("A"));
  EXPECT_NEAR(player.positionSecs(), 1.5, 0.1);
  EXPECT_DOUBLE_EQ(player.durationSecs(), 3.0);
  ASSERT_TRUE(test::waitFor([&] { return !player.isLoadingWaveforms(); }));

  server.kill();
  ASSERT_TRUE(test::waitFor([&] { return !player.isPlayable(); }));
  player.load(playback.meeting(QStringLiteral("B"), 1, 1));
  ASSERT_TRUE(test::waitFor([&] { return player.loadError().has_value(); }));
  server.restart();
  ASSERT_TRUE(test::waitFor([&] { return player.isPlayable(); }));
  EXPECT_FALSE(player.loadError());
  EXPECT_EQ(player.loadedMeetingID(), QStringLiteral("B"));
  player.togglePlayPause();
  ASSERT_TRUE(test::waitFor([&] { return player.positionSecs() > 0.2; })) << "not heard";
}

TEST(MeetingAudioPlayerNormalisation, ScalesOnlyAboveAFaintPeak) {
  struct Case {
    QList<float> in;
    QList<float> out;
  };
  for (const auto& [in, out] : std::vector<Case>{{{}, {}},
                                                 {{0.25F, 0.5F}, {0.5F, 1.0F}},
                                                 {{0.05F, 0.01F}, {0.05F, 0.01F}},
                                                 {{0.0F, 0.0F}, {0.0F, 0.0F}},
                                                 {{0.1F, 0.8F, 0.4F}, {0.125F, 1.0F, 0.5F}}}) {
    const auto normalised = MeetingAudioPlayer::normalized(in);
    ASSERT_EQ(normalised.size(), out.size());
    for (qsizetype i = 0; i < out.size(); ++i) EXPECT_NEAR(normalised[i], out[i], 1e-6);
  }
}

}  // namespace
}  // namespace minutari::app
