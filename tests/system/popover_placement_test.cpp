// The popover opened from a tray at each corner of the screen, as on a desktop whose panel is at the top or
// the bottom, on the left or the right: it shows whole on the screen when it opens, while it records (when it
// has grown by its recording's rows) and once the recording is saved. In a tray of the XEmbed kind, the item
// itself shows inside the tray at each corner.
#include "tests/app/testing/PrivateBus.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/system/AccessibilityBus.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/RecordedMeeting.h"
#include "tests/system/ScreenPixels.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/TrayClick.h"
#include "tests/system/UserSession.h"
#include "tests/system/XEmbedTray.h"

#include <gtest/gtest.h>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

QString described(const QRect& rect) {
  return QStringLiteral("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// The application started with its setup done, seen on the whole screen.
class PopoverPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(settingsWritten);
    ASSERT_TRUE(screen.ready()) << app.log().toStdString();
    ASSERT_FALSE(display.isEmpty());
  }

  UserSession user;
  const bool settingsWritten = writeSettings(user, {{QStringLiteral("onboarding_complete"), true}});
  MinutariRun app{user, {QStringLiteral("MNUTA_NO_TRANSCRIBE=1"), QStringLiteral("MNUTA_NO_DETECTOR=1")}};
  const ScreenUser screen{app};
  const QRect display = wholeScreen();
};

TEST_F(PopoverPlacement, ThePopoverStaysOnTheScreenBeforeDuringAndAfterARecordingWithTheTrayAtEachCorner) {

  QStringList offScreen;
  const auto expectOnScreen = [&](const AccessibleNode& popover, const QString& when) {
    const QRect shown = popover.extents();
    if (shown.isEmpty() || !display.contains(shown)) offScreen.append(when + QStringLiteral(": ") + described(shown));
  };
  const std::pair<QString, QPoint> corners[] = {
      {QStringLiteral("top left"), display.topLeft()},
      {QStringLiteral("top right"), display.topRight()},
      {QStringLiteral("bottom left"), display.bottomLeft()},
      {QStringLiteral("bottom right"), display.bottomRight()},
  };
  for (const auto& [corner, trayPlace] : corners) {
    const auto popover = screen.openPopoverWithTrayAt(trayPlace);
    ASSERT_TRUE(popover) << corner.toStdString() << "\n" << app.log().toStdString();
    expectOnScreen(*popover, corner + QStringLiteral(", opened"));

    const QString meeting = recordFromPopover(user, screen);
    ASSERT_FALSE(meeting.isEmpty()) << corner.toStdString() << "\n" << app.log().toStdString();
    // It has grown by the recording's rows once its Stop shows.
    const auto stop = waitForObject(*popover, [](const AccessibleNode& node) { return node.name() == QStringLiteral("Stop"); }, minute);
    ASSERT_TRUE(stop) << corner.toStdString();
    expectOnScreen(*popover, corner + QStringLiteral(", recording"));

    ASSERT_TRUE(stop->act());
    ASSERT_TRUE(waitUntil([&] { return meetingField(user.databasePath(), meeting, QStringLiteral("status")) == QStringLiteral("done"); }, minute))
        << app.log().toStdString();
    ASSERT_TRUE(waitForObject(*popover, [](const AccessibleNode& node) { return node.name() == QStringLiteral("Record"); }, minute))
        << corner.toStdString();
    expectOnScreen(*popover, corner + QStringLiteral(", saved"));

    // Closed as it was opened, with a click on the tray item.
    ASSERT_TRUE(clickTrayItemAt(app.pid(), trayPlace, minute));
    ASSERT_TRUE(waitUntil([&] { return !popover->showing(); }, minute)) << corner.toStdString() << ": the popover stays open";
  }
  EXPECT_TRUE(offScreen.isEmpty()) << "the popover runs off the " << described(display).toStdString() << " screen:\n"
                                   << offScreen.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(screen.quitThroughPopover(app)) << app.log().toStdString();
}

// A StatusNotifier host says where its item was clicked; the popover opens there, not at the pointer.
TEST_F(PopoverPlacement, ThePopoverOpensWhereTheTrayHostSaysItsItemWasClicked) {
  // Opened and closed once with the pointer in the middle of the screen, where it stays.
  const auto first = screen.openPopoverWithTrayAt(display.center());
  ASSERT_TRUE(first) << app.log().toStdString();
  ASSERT_TRUE(clickTrayItemAt(app.pid(), display.center(), minute));
  ASSERT_TRUE(waitUntil([&] { return !first->showing(); }, minute));

  const QPoint corner = display.bottomRight() - QPoint(5, 5);
  const auto popover = screen.openPopoverReportedAt(corner);
  ASSERT_TRUE(popover) << app.log().toStdString();
  const QRect shown = popover->extents();
  EXPECT_EQ(pointerPosition(), display.center());
  // Above the place, against the screen's right edge.
  EXPECT_LE(corner.y() - shown.bottom(), 8) << described(shown).toStdString();
  EXPECT_GE(shown.right(), corner.x()) << described(shown).toStdString();
  EXPECT_FALSE(shown.contains(display.center())) << described(shown).toStdString();
  EXPECT_TRUE(screen.quitThroughPopover(app)) << app.log().toStdString();
}

// A desktop whose panel holds an XEmbed tray, with no StatusNotifier watcher on its bus: the item shows inside
// the tray wherever the panel is, and a click on it opens the popover on the screen, beside it.
TEST(XEmbedTrayPlacement, TheItemShowsInsideTheTrayAndItsPopoverBesideItAtEachCorner) {
  const QRect display = wholeScreen();
  ASSERT_FALSE(display.isEmpty());
  const std::pair<QString, QString> corners[] = {
      {QStringLiteral("bottom"), QStringLiteral("right")},
      {QStringLiteral("bottom"), QStringLiteral("left")},
      {QStringLiteral("top"), QStringLiteral("right")},
      {QStringLiteral("top"), QStringLiteral("left")},
  };
  for (const auto& [edge, align] : corners) {
    const std::string corner = (edge + QLatin1Char(' ') + align).toStdString();
    const XEmbedTray tray(edge, align);
    ASSERT_TRUE(tray.ready(minute)) << corner;
    const test::PrivateBus bus;
    const AccessibilityBusAnnouncer accessibility(bus);
    ASSERT_TRUE(accessibility.running());
    UserSession user;
    ASSERT_TRUE(writeSettings(user, {{QStringLiteral("onboarding_complete"), true}}));
    MinutariRun app(user, {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + bus.address(), QStringLiteral("MNUTA_NO_TRANSCRIBE=1"),
                           QStringLiteral("MNUTA_NO_DETECTOR=1")});
    const ScreenUser screen(app);
    ASSERT_TRUE(screen.ready()) << corner << "\n" << app.log().toStdString();

    std::optional<QRect> panel;
    std::optional<QRect> item;
    // Docked, the tray makes room for the item and places it: wait until both have settled inside each other.
    const bool inside = waitUntil(
        [&] {
          panel = tray.panel();
          item = tray.itemOf(app.pid());
          return panel && item && !item->isEmpty() && panel->contains(*item);
        },
        minute);
    ASSERT_TRUE(panel && item) << corner << ": no item in the tray\n" << app.log().toStdString();
    EXPECT_TRUE(inside) << corner << ": the item shows at " << described(*item).toStdString() << ", the tray at "
                        << described(*panel).toStdString();
    if (!inside) continue;

    const auto popover = screen.openPopoverClickingAt(item->center());
    ASSERT_TRUE(popover) << corner << "\n" << app.log().toStdString();
    const QRect shown = popover->extents();
    EXPECT_TRUE(display.contains(shown)) << corner << ": " << described(shown).toStdString();
    // Across from the panel's edge, next to the item, and over it from side to side.
    const int gap = edge == QStringLiteral("bottom") ? item->top() - shown.bottom() : shown.top() - item->bottom();
    EXPECT_GE(gap, 0) << corner << ": " << described(shown).toStdString() << " over the item at " << described(*item).toStdString();
    EXPECT_LE(gap, panel->height()) << corner << ": " << described(shown).toStdString() << " far from the item at "
                                    << described(*item).toStdString();
    EXPECT_TRUE(shown.left() <= item->center().x() && item->center().x() <= shown.right())
        << corner << ": " << described(shown).toStdString() << " beside the item at " << described(*item).toStdString();
    EXPECT_TRUE(screen.quitThroughPopover(app)) << corner << "\n" << app.log().toStdString();
  }
}

}  // namespace
}  // namespace minutari::system_test
