// The text sheet's buttons as the keyboard reaches them, offscreen.
#include "app/browser/TextSheet.h"
#include "tests/app/testing/Wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace minutari::app {
namespace {

// Styles draw the default button as if it held the focus, so once Tab reaches it the button must look
// different from when Tab was one stop short of it.
TEST(TextSheet, TheConfirmButtonShowsWhenTabGivesItTheFocus) {
  QWidget parent;
  parent.show();
  TextSheet sheet(&parent, {.title = QStringLiteral("Rename"), .confirm = QStringLiteral("Save")}, QStringLiteral("Notes"),
                  [](const QString&) { return false; });
  sheet.show();
  sheet.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  QPushButton* confirm = sheet.confirmButton();
  const auto tabTo = [&](QWidget* target) {
    for (int stop = 0; stop < 4 && QApplication::focusWidget() != target; ++stop) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return test::waitFor([&] { return QApplication::focusWidget() == target; });
  };
  ASSERT_TRUE(tabTo(sheet.cancelButton()));
  const QImage unfocused = confirm->grab().toImage();
  ASSERT_TRUE(tabTo(confirm));
  EXPECT_NE(confirm->grab().toImage(), unfocused);
}

}  // namespace
}  // namespace minutari::app
