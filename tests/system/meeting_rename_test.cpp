// A meeting renamed in the library window with the keyboard, as a person does it: "Edit title", the new
// title typed over the old one, Return. The library keeps the new title.
#include "tests/app/testing/QtPrinting.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/RecordedMeeting.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

using MeetingRename = OneMeetingLibraryTest;

TEST_F(MeetingRename, TitleTypedInTheDetailAndConfirmedWithReturnIsKept) {
  const auto library = screen->openLibrary();
  ASSERT_TRUE(library) << log();

  ASSERT_TRUE(screen->press(QStringLiteral("push button"), QStringLiteral("Edit title")));
  const auto field = screen->waitFor(QStringLiteral("text"), QStringLiteral("Title"));
  ASSERT_TRUE(field);
  ASSERT_TRUE(waitUntil([&] { return field->focused(); }, minute));
  ASSERT_TRUE(pressKey(QStringLiteral("Control+a")));
  ASSERT_TRUE(typeText(QStringLiteral("Budget review")));
  ASSERT_TRUE(pressKey(QStringLiteral("Return")));

  EXPECT_TRUE(waitUntil([&] { return queryRows(user.databasePath(), QStringLiteral("SELECT title FROM meetings")) ==
                                     QStringList{QStringLiteral("Budget review")}; },
                        minute))
      << queryRows(user.databasePath(), QStringLiteral("SELECT title FROM meetings")).join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(screen->waitFor(QStringLiteral("label"), QStringLiteral("Budget review")));
  EXPECT_TRUE(screen->quitThroughPopover(*run)) << log();
}

}  // namespace
}  // namespace minutari::system_test
