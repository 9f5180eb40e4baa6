// The application as assistive technology sees it holds the windows that show now: a popup read as a window
// (the tray's popover) while it shows, no other popup (a menu), and no window once hidden.
#include "app/support/ShownWindows.h"
#include "app/support/WindowRole.h"
#include "tests/app/testing/QtPrinting.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

QList<QObject*> listedWindows() {
  QList<QObject*> windows;
  QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
  for (int index = 0; application != nullptr && index < application->childCount(); ++index) {
    QAccessibleInterface* window = application->child(index);
    EXPECT_EQ(application->indexOfChild(window), index);
    EXPECT_EQ(window->parent(), application);
    windows.append(window->object());
  }
  return windows;
}

TEST(ShownWindows, TheApplicationHoldsItsShowingWindowsAndPopupsReadAsWindows) {
  listShownWindowsUnderTheApplication();
  QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(application->role(), QAccessible::Application);
  EXPECT_EQ(application->text(QAccessible::Name), QApplication::applicationName());

  QWidget window;
  window.setWindowTitle(QStringLiteral("Welcome"));
  QWidget popover(nullptr, Qt::Popup);
  readAsWindow(popover);
  QMenu menu;
  menu.addAction(QStringLiteral("Open"));
  EXPECT_FALSE(listedWindows().contains(&window));

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(listedWindows().contains(&window));

  popover.show();
  menu.popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  const QList<QObject*> shown = listedWindows();
  EXPECT_TRUE(shown.contains(&popover));
  EXPECT_FALSE(shown.contains(&menu));

  popover.hide();
  menu.hide();
  window.hide();
  const QList<QObject*> hidden = listedWindows();
  EXPECT_FALSE(hidden.contains(&popover));
  EXPECT_FALSE(hidden.contains(&window));
}

}  // namespace
}  // namespace minutari::app
