// At login an application started with the session may come up before the desktop's panel, and so before its
// tray. Until a tray starts, the popover shows as an ordinary window; once one starts, whether a StatusNotifier
// host or an XEmbed tray, the item shows in it, the window goes, and a click on the item opens the popover.
#include "tests/app/testing/PrivateBus.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/system/AccessibilityBus.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/TrayClick.h"
#include "tests/system/UserSession.h"
#include "tests/system/XEmbedTray.h"

#include <gtest/gtest.h>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

bool holdsQuit(const AccessibleNode& window) {
  return window
      .find([](const AccessibleNode& node) {
        return node.role() == QStringLiteral("push button") && node.name() == QStringLiteral("Quit");
      })
      .has_value();
}

// The application started on a session bus of its own with no tray on the display or the bus.
class LaterTray : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(accessibility.running());
    ASSERT_TRUE(settingsWritten);
    ASSERT_TRUE(screen.ready()) << app.log().toStdString();
    window = screen.application().waitForWindow(holdsQuit, minute);
    ASSERT_TRUE(window) << "no popover window without a tray\n" << app.log().toStdString();
    ASSERT_TRUE(app.log().contains(QStringLiteral("no system tray available"))) << app.log().toStdString();
  }

  // The popover's window goes, and a click on the item (`clickItem`) opens the popover again.
  void expectThePopoverInTheTray(const std::function<bool()>& clickItem) {
    EXPECT_TRUE(waitUntil([&] { return !window->showing(); }, minute)) << "the popover's window stays\n" << app.log().toStdString();
    ASSERT_TRUE(clickItem()) << app.log().toStdString();
    const auto popover = screen.application().waitForWindow(holdsQuit, minute);
    ASSERT_TRUE(popover) << "a click on the item opens no popover\n" << app.log().toStdString();
    EXPECT_TRUE(screen.quitThroughPopover(app)) << app.log().toStdString();
  }

  const test::PrivateBus bus;
  const AccessibilityBusAnnouncer accessibility{bus};
  UserSession user;
  const bool settingsWritten = writeSettings(user, {{QStringLiteral("onboarding_complete"), true}});
  MinutariRun app{user, {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address(), QStringLiteral("MNUTA_NO_TRANSCRIBE=1"),
                         QStringLiteral("MNUTA_NO_DETECTOR=1")}};
  const ScreenUser screen{app};
  std::optional<AccessibleNode> window;
};

TEST_F(LaterTray, AStatusNotifierHostThatStartsLaterGetsTheItem) {
  test::OwnedProcess watcher;
  ASSERT_TRUE(bus.startPython(watcher, QStringLiteral("org.kde.StatusNotifierWatcher"), {QStringLiteral(MINUTARI_TRAY_WATCHER)}));
  ASSERT_TRUE(hasTrayItem(app.pid(), minute, bus.connection())) << "no item registered with the watcher\n"
                                                                 << app.log().toStdString();
  expectThePopoverInTheTray([&] { return clickTrayItem(app.pid(), minute, bus.connection()); });
}

TEST_F(LaterTray, AnXEmbedTrayThatStartsLaterGetsTheItem) {
  const XEmbedTray tray(QStringLiteral("bottom"), QStringLiteral("right"));
  ASSERT_TRUE(tray.ready(minute));
  std::optional<QRect> item;
  ASSERT_TRUE(waitUntil(
      [&] {
        const auto panel = tray.panel();
        item = tray.itemOf(app.pid());
        return panel && item && !item->isEmpty() && panel->contains(*item);
      },
      minute))
      << "no item in the tray\n"
      << app.log().toStdString();
  expectThePopoverInTheTray([&] { return clickScreenAt(item->center(), minute); });
}

}  // namespace
}  // namespace minutari::system_test
