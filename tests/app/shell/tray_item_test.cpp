// The tray item over a live recording controller on the stand-in core, where the platform offers no tray:
// the click toggles the popover and acknowledges a finished recording, bursts of changes refresh once, and
// the popover stays on the screen however it grows.
#include "app/recording/RecordingController.h"
#include "app/shell/PopoverActions.h"
#include "app/shell/PopoverFooters.h"
#include "app/shell/PopoverPlacement.h"
#include "app/shell/PopoverTexts.h"
#include "app/shell/PopoverWidgets.h"
#include "app/shell/RecordingPopover.h"
#include "app/shell/TrayItem.h"
#include "app/support/ReturnPressesButtons.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/RecordingFixtures.h"
#include "tests/app/testing/Wait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace minutari::app {
namespace {

class Tray : public ::testing::Test {
 protected:
  fake::FakeCore core;
  RecordingController controller;
  RecordingPopover popover;
  TrayItem tray{controller, popover, [] { return NotificationPermission::denied; }};

  void failARecording() {
    core.failNextStart("no microphone");
    controller.start({});
    ASSERT_EQ(controller.phase(), Phase::failed);
  }
};

TEST_F(Tray, ClickOpensThenClosesAndAcknowledges) {
  EXPECT_EQ(tray.icon(), nullptr) << "no tray on the offscreen platform";
  failARecording();
  QCoreApplication::processEvents();
  EXPECT_EQ(tray.appearance().symbolName, QStringLiteral("exclamationmark.triangle.fill"));
  tray.toggleClicked();
  ASSERT_TRUE(popover.isVisible());
  EXPECT_EQ(popover.phaseLabel()->text(), QStringLiteral("Failed"));
  EXPECT_EQ(popover.errorLine()->text(), QStringLiteral("no microphone"));
  EXPECT_EQ(popover.state().permission, NotificationPermission::denied);
  EXPECT_EQ(controller.phase(), Phase::failed) << "opening acknowledges nothing";
  tray.toggleClicked();
  EXPECT_FALSE(popover.isVisible());
  EXPECT_EQ(controller.phase(), Phase::idle);
  QCoreApplication::processEvents();
  EXPECT_EQ(tray.appearance().symbolName, QStringLiteral("MenuBarReel"));
  EXPECT_EQ(tray.toolTip(), QStringLiteral("Minutari"));
}

TEST_F(Tray, AClickElsewhereClosesWithoutAcknowledging) {
  failARecording();
  tray.toggleClicked();
  popover.hide();  // what the popup does on a click outside it
  // Past the 300 ms in which the item takes a click for the one that closed the popup: counted from after
  // the close, this clock runs behind the item's.
  QElapsedTimer sinceClosed;
  sinceClosed.start();
  ASSERT_TRUE(test::waitFor([&] { return sinceClosed.elapsed() > 300; }));
  EXPECT_EQ(controller.phase(), Phase::failed);
  tray.toggleClicked();
  EXPECT_TRUE(popover.isVisible()) << "a later click opens it again";
}

TEST_F(Tray, AClickOnTheItemThatClosedThePopupAcknowledges) {
  failARecording();
  tray.toggleClicked();
  popover.hide();  // the popup closes first, then the item reports the same click
  tray.toggleClicked();
  EXPECT_FALSE(popover.isVisible());
  EXPECT_EQ(controller.phase(), Phase::idle);
}

TEST_F(Tray, ABurstOfChangesRefreshesOnce) {
  QCoreApplication::processEvents();
  QSignalSpy refreshed(&tray, &TrayItem::refreshed);
  for (int i = 0; i < 5; ++i) controller.processing().setRecoveryStatus(QStringLiteral("Recovering %1").arg(i));
  QCoreApplication::processEvents();
  EXPECT_EQ(refreshed.size(), 1);
}

TEST_F(Tray, StorageIsReadEachTimeThePopoverOpens) {
  const auto before = core.callCount("library_disk_usage");
  tray.toggleClicked();
  tray.toggleClicked();
  tray.toggleClicked();
  EXPECT_EQ(core.callCount("library_disk_usage") - before, 2U);
}

// Popovers of a few sizes for an item in each corner of a 1000 × 1000 screen whose top 30 and bottom 40 pixels
// are panels: the popover opens on the item's side, stays whole on the screen, and keeps to the item's side as
// it grows.
TEST(PopoverPlacement, OpensOnTheItemsSideAndStaysInsideTheRoom) {
  const QRect room(0, 30, 1000, 930);
  struct Case {
    const char* corner;
    QRect item;
    QSize size;
    QPoint expected;
  };
  const Case cases[] = {
      {"bottom right", {960, 965, 24, 24}, {320, 325}, {680, 635}},
      {"bottom right, grown", {960, 965, 24, 24}, {320, 543}, {680, 417}},
      {"bottom left", {10, 965, 24, 24}, {320, 543}, {0, 417}},
      {"top right", {960, 3, 24, 24}, {320, 543}, {680, 30}},
      {"top left, taller than the room", {10, 3, 24, 24}, {320, 1200}, {0, 30}},
      {"the room's centre, where no tray is", {499, 494, 1, 1}, {320, 543}, {339, 417}},
  };
  for (const Case& c : cases) {
    const QPoint at = popoverPosition(c.item, c.size, room);
    EXPECT_EQ(at, c.expected) << c.corner;
    if (c.size.height() <= room.height()) {
      EXPECT_TRUE(room.contains(QRect(at, c.size))) << c.corner;
    }
  }
}

// A recording made with the popover open at a tray item in the bottom right corner: the popover grows with the
// recording's levels and pickers, stays on the screen above the item, and counts the saved recording at once.
TEST(TrayPopover, StaysOnTheScreenWhileItGrowsAndCountsTheRecordingJustSaved) {
  test::RecordingScene scene;
  const QString audioDir = QString::fromStdString(scene.saving.core.audioDir());
  scene.saving.core.handlers().library_disk_usage = [&] {
    DiskUsageStatsFfi usage{};
    for (const QFileInfo& file : QDir(audioDir).entryInfoList({QStringLiteral("*.opus")}, QDir::Files)) {
      usage.audio_bytes += file.size();
      if (file.fileName().endsWith(QStringLiteral(".mic.opus"))) ++usage.call_count;
    }
    return usage;
  };
  RecordingPopover popover;
  TrayItem tray{scene.controller, popover, [] { return NotificationPermission::authorized; }};
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect item(room.right() - 30, room.bottom() - 24, 24, 24);
  // Above the item, unless the screen is too short for that; whole on the screen in any case.
  const auto onScreenAboveTheItem = [&] {
    const QRect shown = popover.frameGeometry();
    return room.contains(shown) && (shown.bottom() < item.top() || shown.top() == room.top());
  };
  const auto shownAt = [&] {
    const QRect shown = popover.frameGeometry();
    return QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height()).toStdString();
  };
  tray.showPopover(item);
  const int idleHeight = popover.height();
  EXPECT_TRUE(onScreenAboveTheItem()) << shownAt();

  ASSERT_TRUE(scene.startRecording());
  ASSERT_TRUE(test::waitFor([&] { return popover.height() > idleHeight; }));
  EXPECT_TRUE(onScreenAboveTheItem()) << shownAt();

  ASSERT_TRUE(scene.stopRecording());
  ASSERT_TRUE(test::waitFor([&] { return popover.storageBlock()->calls()->value() == QStringLiteral("1"); }));
  EXPECT_NE(popover.storageBlock()->audio()->value(), PopoverTexts::formatBytes(0));
  EXPECT_TRUE(onScreenAboveTheItem()) << shownAt();
  EXPECT_EQ(popover.phaseLabel()->text(), QStringLiteral("Done"));

  // Its transcription fails: the recording is saved, but not done with.
  scene.saving.core.startNextJob();
  scene.clock->fire(std::chrono::milliseconds(500));
  scene.saving.core.failJob("transcription model is not downloaded");
  ASSERT_TRUE(test::waitFor([&] {
    scene.clock->fire(std::chrono::milliseconds(500));
    return popover.phaseLabel()->text() == QStringLiteral("Saved, not transcribed");
  }));
  EXPECT_EQ(tray.appearance().symbolName, QStringLiteral("exclamationmark.triangle.fill"));
}

// By keyboard: the popover opens on its first control however it was left, also after a Stop; Return on its
// focused Record starts a recording, and "Show Files" names the folder while it opens and, with nothing to show
// it, says where it is, until the popover closes.
TEST(TrayPopover, OpensOnItsFirstControlWhereReturnRecordsAndShowFilesTellsWhereTheFolderIs) {
  test::RecordingScene scene;
  pressFocusedButtonsWithReturn();
  RecordingPopover popover;
  TrayItem tray{scene.controller, popover, [] { return NotificationPermission::authorized; }};
  QStringList foldersOpened;
  RevealAnswer answerOpening;
  PopoverActions actions;
  actions.recording = &scene.controller;
  actions.openFolder = [&](const FilePath& folder, RevealAnswer answer) {
    foldersOpened.append(folder.shown());
    answerOpening = std::move(answer);
  };
  actions.connect(popover);
  const QRect item(10, 10, 24, 24);

  tray.showPopover(item);
  EXPECT_EQ(popover.focusWidget(), popover.mainButton());
  QTest::keyClick(popover.focusWidget(), Qt::Key_Tab);
  QTest::keyClick(popover.focusWidget(), Qt::Key_Tab);
  ASSERT_NE(popover.focusWidget(), popover.mainButton());
  ASSERT_EQ(popover.focusWidget(), popover.showFilesButton());
  QTest::keyClick(popover.focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
  ASSERT_TRUE(test::waitFor([&] { return static_cast<bool>(answerOpening); }));
  const QString audioDir = QString::fromStdString(scene.saving.core.audioDir());
  EXPECT_EQ(foldersOpened, QStringList{audioDir});
  // While the desktop looks for something to show it, which can take seconds, the folder is named already.
  EXPECT_TRUE(popover.showFilesNote()->isVisibleTo(&popover));
  EXPECT_EQ(popover.showFilesNote()->text(), QStringLiteral("Opening the recordings folder, %1…").arg(audioDir));
  answerOpening(false);
  EXPECT_EQ(popover.showFilesNote()->text(), QStringLiteral("No file manager could show the recordings folder. It is %1").arg(audioDir));
  EXPECT_EQ(popover.height(), popover.heightForWidth(popover.width())) << "the note is not cut off";
  popover.hide();

  tray.showPopover(item);
  EXPECT_FALSE(popover.showFilesNote()->isVisibleTo(&popover));
  ASSERT_EQ(popover.focusWidget(), popover.mainButton());
  QTest::keyClick(popover.focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(test::waitFor([&] { return scene.controller.phase() == Phase::recording; }));
  // Stopped with the same key, the button waits out the saving with the focus on the next control, and takes it
  // back once it can record again; closed and opened again, the popover is on it too.
  ASSERT_EQ(popover.focusWidget(), popover.mainButton());
  QTest::keyClick(popover.focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(scene.waitUntilSaved());
  ASSERT_TRUE(test::waitFor([&] { return popover.mainButton()->isEnabled(); }));
  EXPECT_EQ(popover.focusWidget(), popover.mainButton());
  popover.hide();
  tray.showPopover(item);
  EXPECT_EQ(popover.focusWidget(), popover.mainButton());
  EXPECT_EQ(popover.mainButton()->text(), QStringLiteral("Record"));
}

}  // namespace
}  // namespace minutari::app
