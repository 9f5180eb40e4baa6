// The tray item over a live recording controller on the stand-in core, where the platform offers no tray:
// the click toggles the popover and acknowledges a finished recording, and bursts of changes refresh once.
#include "app/recording/RecordingController.h"
#include "app/shell/RecordingPopover.h"
#include "app/shell/TrayItem.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/support/QtPrinting.h"
#include "tests/app/support/Wait.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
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
    controller.start();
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

}  // namespace
}  // namespace minutari::app
