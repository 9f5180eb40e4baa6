// The window picker, offscreen with injected thumbnails, and one real thumbnail under Xvfb.
#include "app/platform/x11/X11WindowList.h"
#include "app/window_capture/WindowCard.h"
#include "app/window_capture/WindowPicker.h"
#include "app/window_capture/WindowThumbnail.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/TestWindow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>

namespace minutari::app {
namespace {

WindowCandidate candidate(quint32 id, const QString& title) { return {id, title, QSizeF(1280, 720)}; }

const QList<WindowCandidate> three{candidate(11, QStringLiteral("Weekly sync")), candidate(12, QStringLiteral("Notes")),
                                   candidate(13, QStringLiteral("Inbox"))};

QImage solid(QColor colour) {
  QImage image(480, 270, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// What the waiting callers received, in order; "none" for no window.
class Answers {
 public:
  WindowPicker::Done waiter() {
    return [this](std::optional<WindowCandidate> chosen) { received.append(chosen ? chosen->title : QStringLiteral("none")); };
  }
  QStringList received;
};

class WindowPickerTest : public ::testing::Test {
 protected:
  WindowPicker picker{[](const WindowCandidate& c) { return std::optional(solid(c.id == 11 ? Qt::darkCyan : Qt::darkRed)); },
                      [](const WindowCandidate&) { return solid(Qt::darkGreen).scaled(32, 32); }};
  Answers answers;

  void present(const QList<WindowCandidate>& candidates, const QString& appName = QStringLiteral("Zoom")) {
    picker.present(candidates, appName, answers.waiter());
  }
};

TEST_F(WindowPickerTest, ReturnPicksTheFirstCandidate) {
  present(three);
  EXPECT_TRUE(picker.isVisible());
  EXPECT_EQ(picker.windowTitle(), QStringLiteral("Choose a window to record"));
  EXPECT_EQ(picker.size(), QSize(640, 560));
  EXPECT_EQ(picker.selection(), 11u);
  ASSERT_EQ(picker.cards().size(), 3);
  QTest::keyClick(&picker, Qt::Key_Return);
  EXPECT_EQ(answers.received, QStringList{QStringLiteral("Weekly sync")});
  EXPECT_FALSE(picker.isVisible());
}

// What a screen reader hears of a card, and whether it says "selected".
struct Heard {
  QAccessible::Role role;
  QString name;
  bool selected;
  friend bool operator==(const Heard&, const Heard&) = default;
};

Heard heard(QWidget* widget) {
  QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
  return {item->role(), item->text(QAccessible::Name), bool(item->state().selected)};
}

TEST_F(WindowPickerTest, TheKeyboardWalksTheCardsAndChoosesOne) {
  // The popover that asked for the picker is a popup holding the keyboard; the picker takes it.
  QFrame popover(nullptr, Qt::Popup);
  popover.resize(100, 100);
  popover.show();
  present(three + QList{candidate(14, QStringLiteral("Calendar"))});
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  EXPECT_FALSE(popover.isVisible());
  ASSERT_EQ(QApplication::focusWidget(), picker.cards()[0]);
  // Two cards a row in the picker's width: 11 12 / 13 14.
  const std::vector<std::pair<QKeyCombination, quint32>> walk{
      {Qt::Key_Right, 12}, {Qt::Key_Down, 14}, {Qt::Key_Left, 13}, {Qt::Key_Up, 11}, {Qt::Key_Up, 11},
      {Qt::Key_End, 14},   {Qt::Key_Home, 11}, {Qt::Key_Tab, 12},  {Qt::SHIFT | Qt::Key_Backtab, 11},
      {Qt::Key_Tab, 12},   {Qt::Key_Tab, 13},
  };
  for (const auto& [key, selected] : walk) {
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    EXPECT_EQ(picker.selection(), selected) << QKeySequence(key).toString().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), picker.cards()[static_cast<qsizetype>(selected - 11)]);
  }
  // Past the last card, Tab reaches the buttons.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), picker.declineButton());
  EXPECT_EQ(picker.selection(), 14u);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), picker.recordButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(answers.received, QStringList{QStringLiteral("Calendar")});
}

TEST_F(WindowPickerTest, ReturnAndSpaceChooseTheFocusedCard) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
    answers.received.clear();
    present(three);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(answers.received, QStringList{QStringLiteral("Notes")}) << key;
    EXPECT_FALSE(picker.isVisible());
  }
}

TEST_F(WindowPickerTest, AScreenReaderHearsAListOfWindowsWithTheSelectedOne) {
  present({candidate(11, QStringLiteral("Weekly sync")), {12, QString(), QSizeF(800, 600), QStringLiteral("firefox")}},
          QString());
  const QList<WindowCard*> cards = picker.cards();
  ASSERT_EQ(cards.size(), 2);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(cards[0])->parent();
  EXPECT_EQ(list->role(), QAccessible::List);
  EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Windows"));
  EXPECT_EQ(list->childCount(), 2);
  // Named by the application's name when the picker is given one, else as the window list names it.
  EXPECT_EQ(heard(cards[0]), (Heard{QAccessible::ListItem, QStringLiteral("Weekly sync"), true}));
  EXPECT_EQ(heard(cards[1]), (Heard{QAccessible::ListItem, QStringLiteral("Untitled, firefox"), false}));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(cards[1])->text(QAccessible::Description), QStringLiteral("800 × 600"));
  QTest::mouseClick(cards[1], Qt::LeftButton);
  EXPECT_FALSE(heard(cards[0]).selected);
  EXPECT_TRUE(heard(cards[1]).selected);
  // A screen reader's press on an item picks it.
  QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(cards[0])->actionInterface();
  ASSERT_NE(actions, nullptr);
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(answers.received, QStringList{QStringLiteral("Weekly sync")});

  present(three);
  EXPECT_EQ(heard(picker.cards()[2]).name, QStringLiteral("Inbox, Zoom"));
}

TEST_F(WindowPickerTest, DeclineEscapeAndCloseGiveNoneOnce) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways{
      {"escape", [&] { QTest::keyClick(&picker, Qt::Key_Escape); }},
      {"decline", [&] { picker.declineButton()->click(); }},
      {"close", [&] { picker.close(); }},
  };
  for (const auto& [name, decline] : ways) {
    answers.received.clear();
    present(three);
    decline();
    picker.close();
    EXPECT_EQ(answers.received, QStringList{QStringLiteral("none")}) << name;
    EXPECT_FALSE(picker.isVisible()) << name;
  }
}

TEST_F(WindowPickerTest, ClickSelectsAndDoubleClickPicks) {
  present(three);
  QTest::mouseClick(picker.cards()[2], Qt::LeftButton);
  EXPECT_EQ(picker.selection(), 13u);
  EXPECT_TRUE(answers.received.isEmpty());
  QTest::mouseDClick(picker.cards()[1], Qt::LeftButton);
  EXPECT_EQ(answers.received, QStringList{QStringLiteral("Notes")});
}

TEST_F(WindowPickerTest, ASecondPresentHandsNoneToTheFirst) {
  present(three);
  Answers second;
  picker.present({candidate(21, QStringLiteral("Later"))}, QString(), second.waiter());
  EXPECT_EQ(answers.received, QStringList{QStringLiteral("none")});
  EXPECT_TRUE(second.received.isEmpty());
  ASSERT_EQ(picker.cards().size(), 1);
  EXPECT_EQ(picker.cards().first()->titleText(), QStringLiteral("Later"));
  picker.recordButton()->click();
  EXPECT_EQ(second.received, QStringList{QStringLiteral("Later")});
  EXPECT_EQ(answers.received.size(), 1);
}

TEST_F(WindowPickerTest, AnEmptyListCannotBeRecorded) {
  present({});
  EXPECT_TRUE(picker.cards().isEmpty());
  EXPECT_FALSE(picker.recordButton()->isEnabled());
  QTest::keyClick(&picker, Qt::Key_Return);
  EXPECT_TRUE(answers.received.isEmpty());
  picker.close();
  EXPECT_EQ(answers.received, QStringList{QStringLiteral("none")});
}

TEST_F(WindowPickerTest, TextsAreShownAsTheyAre) {
  present({candidate(31, QString()), candidate(32, QStringLiteral("<b>x</b>"))}, QString());
  EXPECT_TRUE(picker.explanation()->text().startsWith(QStringLiteral("This app has several windows open.")));
  EXPECT_EQ(picker.explanation()->textFormat(), Qt::PlainText);
  EXPECT_EQ(picker.cards()[0]->titleText(), QStringLiteral("Untitled"));
  EXPECT_EQ(picker.cards()[1]->titleText(), QStringLiteral("<b>x</b>"));
  const QList<QLabel*> labels = picker.findChildren<QLabel*>();
  const auto literal = std::ranges::find_if(labels, [](const QLabel* label) { return label->text() == QStringLiteral("<b>x</b>"); });
  ASSERT_NE(literal, labels.end());
  EXPECT_EQ((*literal)->textFormat(), Qt::PlainText);
  const QString screenshot = qEnvironmentVariable("MINUTARI_PICKER_SCREENSHOT");
  present(three + QList{candidate(14, QStringLiteral("A very long window title that cannot fit into one card of the grid"))});
  if (!screenshot.isEmpty()) {
    test::settleWork();
    test::settleEvents();
    picker.grab().save(screenshot);
  }
}

TEST(WindowIcon, IsReadFromTheWindow) {
  TestWindow withIcon(QStringLiteral("Iconic"), 400, 300, {QStringLiteral("--icon")});
  const QImage icon = x11WindowIcon(withIcon.id());
  ASSERT_EQ(icon.size(), QSize(2, 1));
  EXPECT_EQ(icon.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(icon.pixel(1, 0), qRgb(0, 0, 255));
  // (openbox gives every window without an icon one of its own, so only a missing window has none here.)
  EXPECT_TRUE(x11WindowIcon(0x7fffff).isNull());
}

TEST(WindowThumbnail, IsTakenFromARealWindow480Wide) {
  TestWindow window(QStringLiteral("Wide"), 1280, 720, {QStringLiteral("--animate")});
  std::optional<QImage> image;
  ASSERT_TRUE(test::waitFor([&] {
    image = WindowThumbnail::capture({window.id(), QStringLiteral("Wide"), QSizeF(1280, 720)});
    return image.has_value();
  }));
  EXPECT_EQ(image->size(), QSize(480, 270));
  EXPECT_FALSE(WindowThumbnail::capture({0x7fffff, QStringLiteral("Gone"), QSizeF(640, 480)}));
}

}  // namespace
}  // namespace minutari::app
