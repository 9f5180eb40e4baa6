// Return and Enter on a focused button, with the application-wide handling installed: a plain window's push
// and tool buttons are pressed as by Space, a dialog's default button keeps taking Return from fields, and a
// dialog's focused button is pressed once.
#include "app/support/ReturnPressesButtons.h"
#include "tests/app/testing/Wait.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace minutari::app {
namespace {

struct Pressed {
  QSignalSpy spy;
  explicit Pressed(QAbstractButton* button) : spy(button, &QAbstractButton::clicked) {}
};

class ReturnPressesButtons : public ::testing::Test {
 protected:
  void SetUp() override { pressFocusedButtonsWithReturn(); }

  // Presses `key` on `target` once the window shows, then lets a pressed button's click land.
  static void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    target->window()->show();
    target->setFocus();
    QTest::keyClick(target, key, modifiers);
    minutari::test::settleEvents();
  }
  // Waits for `button` to have been clicked `times` in all, then for anything more to land.
  static bool clicked(Pressed& pressed, int times) {
    const bool reached = test::waitFor([&] { return pressed.spy.size() >= times; }, 5000);
    return reached && pressed.spy.size() == times;
  }
};

TEST_F(ReturnPressesButtons, PressesAFocusedButtonOfAPlainWindow) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* push = new QPushButton(QStringLiteral("Mark as done"), &window);
  auto* tool = new QToolButton(&window);
  auto* field = new QLineEdit(&window);
  for (QWidget* widget : std::initializer_list<QWidget*>{push, tool, field}) layout->addWidget(widget);
  Pressed pushed(push);
  Pressed tooled(tool);
  press(push, Qt::Key_Return);
  EXPECT_TRUE(clicked(pushed, 1));
  press(push, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(clicked(pushed, 2));
  press(tool, Qt::Key_Return);
  EXPECT_TRUE(clicked(tooled, 1));
  // Not with a modifier, and not from a field: the next press is the third, and the only one since.
  press(push, Qt::Key_Return, Qt::ControlModifier);
  press(field, Qt::Key_Return);
  press(push, Qt::Key_Space);
  EXPECT_TRUE(clicked(pushed, 3));
  EXPECT_EQ(tooled.spy.size(), 1);
}

TEST_F(ReturnPressesButtons, ADialogsDefaultButtonStillTakesReturnFromAFieldAndAFocusedButtonIsPressedOnce) {
  QDialog dialog;
  auto* layout = new QHBoxLayout(&dialog);
  auto* field = new QLineEdit(&dialog);
  auto* other = new QPushButton(QStringLiteral("Cancel"), &dialog);
  auto* notAutoDefault = new QPushButton(QStringLiteral("Skip"), &dialog);
  notAutoDefault->setAutoDefault(false);
  auto* accept = new QPushButton(QStringLiteral("Create"), &dialog);
  accept->setDefault(true);
  for (QWidget* widget : std::initializer_list<QWidget*>{field, other, notAutoDefault, accept}) layout->addWidget(widget);
  Pressed accepted(accept);
  Pressed cancelled(other);
  Pressed skipped(notAutoDefault);
  press(field, Qt::Key_Return);
  EXPECT_TRUE(clicked(accepted, 1));
  press(other, Qt::Key_Return);
  EXPECT_TRUE(clicked(cancelled, 1));
  press(notAutoDefault, Qt::Key_Return);
  EXPECT_TRUE(clicked(skipped, 1));
  EXPECT_EQ(accepted.spy.size(), 1);
}

}  // namespace
}  // namespace minutari::app
