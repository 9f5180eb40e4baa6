#include "app/player/MeetingAudioPlayer.h"
#include "app/player/MeetingAudioPlayerView.h"
#include "app/player/PlayerTimeline.h"
#include "app/detail/SpeakerColor.h"
#include "app/player/WaveformView.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/ManualOutputClock.h"
#include "tests/app/testing/PlayerFixture.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

namespace minutari::app {
namespace {

Segment segment(int64_t startMs, int64_t endMs, const QString& speaker) {
  Segment line;
  line.startMs = startMs;
  line.endMs = endMs;
  line.speaker = speaker;
  return line;
}

TEST(PlayerTimeline, TimesReadAsMinutesAndSeconds) {
  const double infinity = std::numeric_limits<double>::infinity();
  for (const auto& [secs, text] : std::vector<std::pair<double, const char*>>{{0, "0:00"},
                                                                              {0.99, "0:00"},
                                                                              {1, "0:01"},
                                                                              {59.99, "0:59"},
                                                                              {61.7, "1:01"},
                                                                              {3725, "62:05"},
                                                                              {infinity, "0:00"},
                                                                              {-infinity, "0:00"},
                                                                              {std::nan(""), "0:00"},
                                                                              {1e300, "0:00"}})
    EXPECT_EQ(formatPlayerTime(secs), QString::fromLatin1(text)) << secs;
}

TEST(PlayerTimeline, TheFirstSegmentInListOrderCoveringTheMomentGivesTheSpeaker) {
  const QList<Segment> segments{segment(1000, 2000, QStringLiteral("A")), segment(1500, 3000, QStringLiteral("B")),
                                segment(6000, 7000, QStringLiteral("C")), segment(0, 10000, QStringLiteral("D"))};
  for (const auto& [fraction, speaker] : std::vector<std::pair<double, const char*>>{
           {0.1, "A"}, {0.15, "A"}, {0.2, "B"}, {0.299, "B"}, {0.65, "C"}, {0.05, "D"}, {0.7, "D"}}) {
    const auto found = speakerAtFraction(segments, fraction, 10.0);
    ASSERT_TRUE(found) << fraction;
    EXPECT_EQ(*found, QString::fromLatin1(speaker)) << fraction;
  }
  EXPECT_FALSE(speakerAtFraction(segments, 1.0, 10.0));
  EXPECT_FALSE(speakerAtFraction(segments, 0.5, 0.0));
  EXPECT_FALSE(speakerAtFraction(QList<Segment>{}, 0.5, 10.0));
}

class MeetingAudioPlayerViewTest : public ::testing::Test {
 protected:
  void loadFully(const Meeting& meeting) {
    ASSERT_TRUE(test::loadFully(player, meeting));
    settle();
  }
  // Lets the view's coalesced redraw run.
  static void settle() { test::settleEvents(); }

  fake::FakeCore core;
  test::ScriptedPlayback playback{core};
  test::ManualOutputClock clock;
  MeetingAudioPlayer player{clock.factory()};
  MeetingAudioPlayerView view{player};
};

TEST_F(MeetingAudioPlayerViewTest, TheWaveformAreaShowsTheSpinnerFirstThenBothRowsOrNothing) {
  view.resize(600, 160);
  view.show();
  const auto meeting = playback.meeting(QStringLiteral("A"), 10, 10);
  playback.setPeaks(meeting.playbackMicPath.shown(), {0.5F, 1.0F});
  auto gate = playback.latch(meeting.playbackMicPath.shown());
  player.load(meeting);
  settle();
  EXPECT_EQ(view.waveformArea(), MeetingAudioPlayerView::WaveformArea::loading);
  EXPECT_FALSE(view.micRow()->isVisible());
  gate->open();
  ASSERT_TRUE(test::waitFor([&] { return !player.isLoadingWaveforms(); }));
  settle();
  EXPECT_EQ(view.waveformArea(), MeetingAudioPlayerView::WaveformArea::rows);
  EXPECT_TRUE(view.micRow()->isVisible());
  EXPECT_TRUE(view.sysRow()->isVisible());
  EXPECT_TRUE(view.sysRow()->look().samples.isEmpty());

  loadFully(playback.meeting(QStringLiteral("B"), 10, 10));
  EXPECT_EQ(view.waveformArea(), MeetingAudioPlayerView::WaveformArea::none);
  EXPECT_FALSE(view.micRow()->isVisible());
  EXPECT_FALSE(view.errorLabel()->isVisible());
}

// 15 s of system audio in a 45 s meeting (its capture ended with the audio server): its row spans the
// first third of the meeting's time, the microphone's the whole; the next meeting's rows span their own.
TEST_F(MeetingAudioPlayerViewTest, EachRowSpansThePartOfTheMeetingItsTrackCovers) {
  const auto shortened = playback.meeting(QStringLiteral("A"), 45, 15);
  playback.setPeaks(shortened.playbackMicPath.shown(), {0.5F, 1.0F});
  playback.setPeaks(shortened.sysPath.shown(), {1.0F, 0.5F});
  loadFully(shortened);
  EXPECT_DOUBLE_EQ(view.micRow()->look().extent, 1.0);
  EXPECT_DOUBLE_EQ(view.sysRow()->look().extent, 1.0 / 3.0);

  const auto whole = playback.meeting(QStringLiteral("B"), 10, 20);
  playback.setPeaks(whole.playbackMicPath.shown(), {0.5F, 1.0F});
  playback.setPeaks(whole.sysPath.shown(), {1.0F, 0.5F});
  loadFully(whole);
  EXPECT_DOUBLE_EQ(view.micRow()->look().extent, 0.5);
  EXPECT_DOUBLE_EQ(view.sysRow()->look().extent, 1.0);
}

TEST_F(MeetingAudioPlayerViewTest, ALoadErrorIsShownVerbatimAndTheRestStays) {
  view.show();
  auto meeting = playback.meeting(QStringLiteral("A"), 1, 1);
  QFile::remove(meeting.sysPath.shown());
  player.load(meeting);
  settle();
  EXPECT_TRUE(view.errorLabel()->isVisible());
  EXPECT_EQ(view.errorLabel()->text(), QStringLiteral("audio files missing"));
  EXPECT_TRUE(view.slider()->isVisible());
  EXPECT_EQ(view.slider()->maximum(), 1);
  EXPECT_EQ(view.progressFraction(), 0);
}

TEST_F(MeetingAudioPlayerViewTest, OnlyTheUsersSliderMovesSeek) {
  loadFully(playback.meeting(QStringLiteral("A"), 10, 10, 0.0F, 0.0F));
  EXPECT_EQ(view.slider()->maximum(), 10000);
  EXPECT_EQ(view.totalLabel()->text(), QStringLiteral("0:10"));
  view.playButton()->click();
  clock.advance(2.0);
  ASSERT_TRUE(test::waitFor([&] { return view.slider()->value() >= 2000; }));
  EXPECT_EQ(view.elapsedLabel()->text(), QStringLiteral("0:02"));
  EXPECT_EQ(clock.discards(), 0);

  view.slider()->setValue(7500);
  EXPECT_EQ(clock.discards(), 1);
  EXPECT_DOUBLE_EQ(player.positionSecs(), 7.5);
}

TEST_F(MeetingAudioPlayerViewTest, AClickOnTheSliderJumpsToTheClickedPlace) {
  view.resize(600, 160);
  view.show();
  loadFully(playback.meeting(QStringLiteral("A"), 100, 100, 0.0F, 0.0F));
  QSlider* slider = view.slider();
  const QPoint threeQuarters(slider->width() * 3 / 4, slider->height() / 2);
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, threeQuarters);
  EXPECT_NEAR(player.positionSecs(), 75.0, 5.0) << "not a page step from the start";
  QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 4, slider->height() / 2));
  EXPECT_NEAR(player.positionSecs(), 25.0, 5.0);
}

TEST_F(MeetingAudioPlayerViewTest, WaveformSeeksAndTheTrackPickerDriveThePlayer) {
  loadFully(playback.meeting(QStringLiteral("A"), 10, 10, 0.0F, 0.0F));
  Q_EMIT view.sysRow()->seekRequested(0.25);
  EXPECT_DOUBLE_EQ(player.positionSecs(), 2.5);
  Q_EMIT view.micRow()->seekRequested(1.0);
  EXPECT_DOUBLE_EQ(player.positionSecs(), 10.0);
  Q_EMIT view.micRow()->seekRequested(0.0);
  EXPECT_DOUBLE_EQ(player.positionSecs(), 0.0);

  for (const AudioTrackMode mode : {AudioTrackMode::sys, AudioTrackMode::mic, AudioTrackMode::both}) {
    view.trackButton(mode)->click();
    EXPECT_EQ(player.trackMode(), mode);
  }
  player.setTrackMode(AudioTrackMode::sys);
  settle();
  EXPECT_TRUE(view.trackButton(AudioTrackMode::sys)->isChecked());
}

TEST_F(MeetingAudioPlayerViewTest, TheArrowKeysChooseTheTrackBesideTheChosenOne) {
  loadFully(playback.meeting(QStringLiteral("A"), 10, 10, 0.0F, 0.0F));
  view.show();
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  view.trackButton(AudioTrackMode::mic)->click();
  view.trackButton(AudioTrackMode::mic)->setFocus();
  const struct {
    Qt::Key key;
    AudioTrackMode chosen;
  } presses[]{{Qt::Key_Right, AudioTrackMode::sys}, {Qt::Key_Right, AudioTrackMode::both}, {Qt::Key_Left, AudioTrackMode::sys}};
  for (const auto& press : presses) {
    QTest::keyClick(QApplication::focusWidget(), press.key);
    EXPECT_EQ(player.trackMode(), press.chosen);
    EXPECT_EQ(QApplication::focusWidget(), view.trackButton(press.chosen));
  }
  EXPECT_FALSE(view.trackButton(AudioTrackMode::mic)->isChecked());
}

TEST_F(MeetingAudioPlayerViewTest, TheSystemRowIsColouredBySpeakerAndTheMicrophoneRowAsMe) {
  const QHash<QString, QString> chosen{{QStringLiteral("Me"), QStringLiteral("#14B8A6")}};
  view.setSpeakerColor([&](const QString& label) { return shownSpeakerColor(label, chosen); });
  view.setSegments({segment(0, 5000, QStringLiteral("Speaker 2")), segment(4000, 6000, QStringLiteral("Me"))});
  settle();
  const QColor dimmed = view.palette().color(QPalette::PlaceholderText);
  // Without a loaded meeting there is no time to find a speaker at.
  EXPECT_EQ(view.sysRow()->look().colorAt(0.25), dimmed);

  loadFully(playback.meeting(QStringLiteral("A"), 10, 10, 0.0F, 0.0F));
  const auto& sys = view.sysRow()->look().colorAt;
  EXPECT_EQ(sys(0.25), derivedSpeakerColor(QStringLiteral("Speaker 2")));
  EXPECT_EQ(sys(0.45), derivedSpeakerColor(QStringLiteral("Speaker 2")));
  EXPECT_EQ(sys(0.55), QColor(0x14, 0xB8, 0xA6));
  EXPECT_EQ(sys(0.75), dimmed);
  for (const double fraction : {0.0, 0.25, 0.75}) EXPECT_EQ(view.micRow()->look().colorAt(fraction), QColor(0x14, 0xB8, 0xA6));
}

}  // namespace
}  // namespace minutari::app
