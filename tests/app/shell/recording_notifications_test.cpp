// What befell a recording while the popover was closed, told on a notification server of the test's own:
// the popover's state decides whether anything is posted, a notification about a meeting offers "Open",
// and "Open" (or a click on the notification) shows that meeting.
#include "app/platform/notifications/DesktopNotifications.h"
#include "app/shell/RecordingNotifications.h"
#include "tests/app/testing/NotificationBus.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/Wait.h"

#include <gtest/gtest.h>

#include <functional>

namespace minutari::app {
namespace {

class Notices : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(serverStarted); }

  QList<QVariantList> posted() const { return bus.calls(QStringLiteral("Notify")); }

  test::NotificationBus bus;
  // Up before the notifications connect to its signals: asked for the server's owner while it has none, the bus
  // library may learn of the owner only after the actions it sends.
  bool serverStarted = bus.startServer(QStringLiteral("body actions sound"));
  DesktopNotifications desktop{bus.connection()};
  bool popoverShown = false;
  QStringList opened;
  RecordingNotifications notices{desktop,
                                 {.popoverShown = [this] { return popoverShown; },
                                  .openMeeting = [this](const QString& meetingID) { opened.append(meetingID); }}};
};

TEST_F(Notices, EachEventIsPostedOnlyWhileThePopoverIsClosedAndAMeetingCanBeOpened) {
  const QStringList open{QStringLiteral("open"), QStringLiteral("Open"), QStringLiteral("default"), QStringLiteral("Open")};
  struct Case {
    const char* name;
    std::function<void(RecordingNotifications&)> event;
    QString summary;
    QString body;
    QStringList actions;
  };
  const std::vector<Case> cases{
      {"recovered at start-up", [](RecordingNotifications& n) { n.recovered(QStringLiteral("m1")); },
       QStringLiteral("Recording recovered"),
       QStringLiteral("Minutari stopped during a recording; what was recorded is saved in the library."), open},
      {"start refused", [](RecordingNotifications& n) { n.startRefused(QStringLiteral("Not enough disk space to record")); },
       QStringLiteral("Recording not started"), QStringLiteral("Not enough disk space to record"), {}},
      {"ended early",
       [](RecordingNotifications& n) { n.endedEarly(QStringLiteral("m2"), QStringLiteral("Recording stopped: the disk is full")); },
       QStringLiteral("Recording stopped early"), QStringLiteral("Recording stopped: the disk is full"), open},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qsizetype before = posted().size();
    // With the popover open nothing is posted: the notification that follows is the first the server gets.
    popoverShown = true;
    c.event(notices);
    popoverShown = false;
    c.event(notices);
    ASSERT_TRUE(test::waitFor([&] { return posted().size() > before; }));
    ASSERT_EQ(posted().size(), before + 1);
    const QVariantList notify = posted().last();
    EXPECT_EQ(notify.value(0), QStringLiteral("Minutari"));
    EXPECT_EQ(notify.value(3), c.summary);
    EXPECT_EQ(notify.value(4), c.body);
    EXPECT_EQ(notify.value(5).toStringList(), c.actions);
  }

  // The server numbers its notifications from 1: the recovery's, the refusal's, the early end's.
  bus.invokeAction(2, QStringLiteral("default"));
  bus.invokeAction(3, QStringLiteral("open"));
  ASSERT_TRUE(test::waitFor([&] { return !opened.isEmpty(); }));
  bus.invokeAction(1, QStringLiteral("default"));
  ASSERT_TRUE(test::waitFor([&] { return opened.size() == 2; }));
  EXPECT_EQ(opened, (QStringList{QStringLiteral("m2"), QStringLiteral("m1")}));
}

}  // namespace
}  // namespace minutari::app
