#include "app/player/MeetingAudioPlayer.h"
#include "app/player/MeetingVideoBlock.h"
#include "app/player/VideoPopoutWindowController.h"
#include "app/player/VideoView.h"
#include "app/support/UserDefaults.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/ManualOutputClock.h"
#include "tests/app/testing/PlayerFixture.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

class VideoPopoutTest : public ::testing::Test {
 protected:
  // A meeting with a second of grey window video.
  Meeting videoMeeting(const QString& id) {
    auto meeting = playback.meeting(id, 1, 1);
    meeting.windowPath = playback.dir() + QStringLiteral("/%1.mp4").arg(id);
    const int made = QProcess::execute(
        QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                   QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=gray:s=64x36:d=1"),
                                   QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), meeting.windowPath.shown()});
    if (made != 0) throw std::runtime_error("ffmpeg failed");
    return meeting;
  }
  void loadAndWait(const Meeting& meeting) {
    player.load(meeting);
    ASSERT_TRUE(test::waitForLoad(player));
  }

  QTemporaryDir settingsDir;
  UserDefaults defaults{settingsDir.filePath(QStringLiteral("defaults.ini"))};
  fake::FakeCore core;
  test::ScriptedPlayback playback{core};
  test::ManualOutputClock clock;
  MeetingAudioPlayer player{clock.factory()};
};

TEST_F(VideoPopoutTest, TheBlockFollowsThePopOutState) {
  QWidget detail;
  MeetingVideoBlock block(player, defaults, &detail);
  block.resize(600, 300);
  detail.show();
  EXPECT_FALSE(block.isVisible());
  loadAndWait(videoMeeting(QStringLiteral("A")));
  ASSERT_TRUE(block.isVisible());

  struct Expected {
    bool poppedOut;
    bool windowOpen;
  };
  auto check = [&](Expected expected, const char* step) {
    EXPECT_EQ(player.videoPoppedOut(), expected.poppedOut) << step;
    EXPECT_EQ(block.inlineView()->isVisible(), !expected.poppedOut) << step;
    EXPECT_EQ(block.placeholder()->isVisible(), expected.poppedOut) << step;
    EXPECT_EQ(block.popoutButton()->toolTip(), expected.poppedOut ? QStringLiteral("Return video to the window")
                                                                  : QStringLiteral("Open video in a separate window"))
        << step;
    EXPECT_EQ(block.popout() != nullptr && block.popout()->window()->isVisible(), expected.windowOpen) << step;
  };
  check({false, false}, "loaded");
  EXPECT_EQ(block.inlineView()->height(), MeetingVideoBlock::videoHeight);

  block.popoutButton()->click();
  check({true, true}, "popped out");
  VideoPopoutWindowController* controller = block.popout();
  EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Meeting Video"));
  EXPECT_EQ(controller->view()->video(), player.video());
  EXPECT_EQ(block.placeholder()->height(), MeetingVideoBlock::placeholderHeight);

  controller->window()->close();
  check({false, false}, "closed by its close button");

  block.togglePopout();
  check({true, true}, "popped out again");
  EXPECT_EQ(block.popout(), controller);
  block.togglePopout();
  check({false, false}, "returned by the button");

  block.togglePopout();
  block.closePopout();
  check({false, false}, "closed for another meeting");
  block.togglePopout();
  loadAndWait(playback.meeting(QStringLiteral("B"), 1, 1));
  EXPECT_FALSE(player.videoPoppedOut());
  EXPECT_FALSE(block.isVisible());
}

TEST_F(VideoPopoutTest, WithoutAPlayableVideoTheButtonDoesNothing) {
  QWidget detail;
  MeetingVideoBlock block(player, defaults, &detail);
  detail.show();
  clock.failOpens(QStringLiteral("no output"));
  loadAndWait(videoMeeting(QStringLiteral("A")));
  ASSERT_TRUE(player.hasVideo());
  ASSERT_EQ(player.video(), nullptr);
  EXPECT_TRUE(block.isVisible());
  EXPECT_FALSE(block.inlineView()->isVisible());
  EXPECT_TRUE(block.popoutButton()->isVisible());
  block.togglePopout();
  EXPECT_FALSE(player.videoPoppedOut());
  EXPECT_EQ(block.popout(), nullptr);
  // Returning while no window was ever made changes nothing either.
  player.setVideoPoppedOut(true);
  block.togglePopout();
  EXPECT_TRUE(player.videoPoppedOut());
}

TEST_F(VideoPopoutTest, TheWindowOpensCentredThenWhereItWasLeft) {
  {
    VideoPopoutWindowController first(defaults);
    QWidget* window = first.window();
    EXPECT_EQ(window->size(), QSize(720, 460));
    EXPECT_EQ(window->minimumSize(), QSize(320, 200));
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2);
    first.show(nullptr);
    window->setGeometry(40, 50, 500, 300);
    first.close();
  }
  VideoPopoutWindowController second(defaults);
  EXPECT_EQ(second.window()->geometry(), QRect(40, 50, 500, 300));
  second.window()->resize(100, 100);
  EXPECT_EQ(second.window()->size(), QSize(320, 200));
}

TEST_F(VideoPopoutTest, MovesAndResizesOfTheShownWindowAreKeptBeforeItCloses) {
  VideoPopoutWindowController first(defaults);
  first.show(nullptr);
  const auto saved = [&] { return defaults.value(QLatin1StringView(VideoPopoutWindowController::geometryKey)).toRect(); };
  QWidget* window = first.window();
  // Moved by its frame; the place kept is the window's own, inside the frame.
  window->move(60, 70);
  ASSERT_TRUE(test::waitFor(
      [&] { return window->frameGeometry().topLeft() == QPoint(60, 70) && saved() == window->geometry(); }));
  window->resize(400, 250);
  ASSERT_TRUE(test::waitFor([&] { return saved() == QRect(window->geometry().topLeft(), QSize(400, 250)); }));
  VideoPopoutWindowController second(defaults);
  EXPECT_EQ(second.window()->geometry(), window->geometry());
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace minutari::app
