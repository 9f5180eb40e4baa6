// A recording and its window video made with the keyboard alone, as a screen reader user makes them: Return on
// the popover's Record (the popover opens focused on it), then "Capture window…" and, in the picker, the second
// of two windows reached with an arrow key and chosen with Return; that window's video is kept with the meeting.
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/TestWindow.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

bool focusedItem(const AccessibleNode& node) { return node.role() == QStringLiteral("list item") && node.focused(); }

TEST(WindowPickerKeys, ReturnRecordsAndTheSecondOfTwoWindowsIsChosenByKeyboardAndRecorded) {
  UserSession user;
  ASSERT_TRUE(writeSettings(user, {{QStringLiteral("onboarding_complete"), true}}));
  MinutariRun app(user, {QStringLiteral("MNUTA_NO_TRANSCRIBE=1"), QStringLiteral("MNUTA_NO_DETECTOR=1")});
  const ScreenUser screen(app);
  ASSERT_TRUE(screen.ready()) << app.log().toStdString();
  const QStringList titles{QStringLiteral("Planning board"), QStringLiteral("Design review notes")};
  const app::TestWindow one(titles[0], 640, 480);
  const app::TestWindow other(titles[1], 640, 480);
  ASSERT_NE(one.id(), 0U);
  ASSERT_NE(other.id(), 0U);
  // The title of the window a list item stands for; empty for any other.
  const auto titleOf = [&](const AccessibleNode& item) {
    for (const QString& title : titles) {
      if (item.name().startsWith(title)) return title;
    }
    return QString();
  };

  const auto popover = screen.openPopover();
  ASSERT_TRUE(popover) << app.log().toStdString();
  const auto record = waitForObject(
      *popover, [](const AccessibleNode& node) { return node.name() == QStringLiteral("Record") && node.focused(); }, minute);
  ASSERT_TRUE(record) << "the popover does not open on its Record";
  const QString db = user.databasePath();
  QString meeting;
  const auto recording = [&] {
    meeting = queryValue(db, QStringLiteral("SELECT id FROM meetings WHERE status = 'recording'")).value_or(QString());
    return !meeting.isEmpty();
  };
  ASSERT_TRUE(pressAndSee(QStringLiteral("Return"), recording)) << app.log().toStdString();

  ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Capture window…"))) << app.log().toStdString();
  const auto picker = screen.window(QStringLiteral("Choose a window to record"));
  ASSERT_TRUE(picker) << app.log().toStdString();
  // The picker has the keyboard, on the first of its windows; the second is one arrow key away.
  const auto onFirst = waitForObject(*picker, focusedItem, minute);
  ASSERT_TRUE(onFirst) << "no window of the picker has the focus";
  const QString firstTitle = titleOf(*onFirst);
  ASSERT_FALSE(firstTitle.isEmpty()) << onFirst->name().toStdString();
  EXPECT_TRUE(onFirst->selected());
  const QString behind = titles[1 - titles.indexOf(firstTitle)];
  const auto onSecond = [&] {
    const auto item = picker->find(focusedItem);
    return item && titleOf(*item) == behind && item->selected();
  };
  ASSERT_TRUE(pressAndSee(QStringLiteral("Right"), onSecond));
  ASSERT_TRUE(pressAndSee(QStringLiteral("Return"), [&] { return !picker->showing(); }));

  // The popover names the window recorded.
  const auto reopened = screen.openPopover();
  ASSERT_TRUE(reopened);
  ASSERT_TRUE(waitForObject(*reopened, [&](const AccessibleNode& node) { return node.name() == behind; }, minute))
      << app.log().toStdString();
  ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Stop")));
  ASSERT_TRUE(waitUntil([&] { return meetingField(db, meeting, QStringLiteral("status")) == QStringLiteral("done"); }, minute))
      << app.log().toStdString();
  const QString video = meetingField(db, meeting, QStringLiteral("window_path"));
  EXPECT_TRUE(hasVideoStream(video)) << video.toStdString();
  EXPECT_TRUE(screen.quitThroughPopover(app)) << app.log().toStdString();
}

}  // namespace
}  // namespace minutari::system_test
