// The action points of the summary panel: the done mark, and sending to the task lists of the test
// session's Evolution Data Server.
#include "app/detail/ActionPointsPanel.h"
#include "app/library/RemindersExporter.h"
#include "tests/app/detail/DetailPanelFixture.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/ServerTaskLists.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace minutari::app {
namespace {

using Access = RemindersExporter::Access;
using Kind = RemindersMenuItem::Kind;

QString u(const char* text) { return QString::fromUtf8(text); }

TEST(RemindersMenu, ItemsFollowTheExportersState) {
  const TaskList personal{u("system-task-list"), u("Personal"), u("On This Computer"), true};
  const TaskList work{u("w1"), u("Work & home"), {}, false};
  EXPECT_EQ(remindersMenuItems(Access::denied, {personal}),
            (QList<RemindersMenuItem>{{Kind::openSettings, u("Open System Settings\u2026"), {}, false}}));
  for (Access access : {Access::unknown, Access::authorized}) {
    EXPECT_EQ(remindersMenuItems(access, {}),
              (QList<RemindersMenuItem>{{Kind::grantAccess, u("Grant access to task lists\u2026"), {}, true}}));
  }
  EXPECT_EQ(remindersMenuItems(Access::authorized, {personal, work}),
            (QList<RemindersMenuItem>{{Kind::sendToList, u("Personal \u2014 On This Computer (default)"), personal.id, true},
                                      {Kind::sendToList, u("Work & home"), work.id, true}}));
}

class ActionPointsPanelTest : public test::DetailPanelTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.connected()) << "the test session's Evolution Data Server";
    auto& h = core_.handlers();
    h.library_list_action_points = [this](const std::string& id) {
      return std::vector<ActionPointFfi>{{7, id, text_.toStdString(), "Ann", false, ""}, {8, id, "Book the room", "", true, ""}};
    };
    h.library_action_point_set_done = [this](int64_t, bool) { return CoreResult{refuse_ ? "locked" : "", !refuse_}; };
    h.library_action_point_set_reminder = [](int64_t, const std::string&) { return CoreResult{"", true}; };
  }

  QWidget* row(int64_t id) const { return panel_.findChild<QWidget*>(QStringLiteral("actionPoint-%1").arg(id)); }
  QToolButton* menuButton(int64_t id) const { return row(id)->findChild<QToolButton*>(u("sendToReminders")); }
  QStringList menuTitles(int64_t id) const {
    QStringList titles;
    for (QAction* action : menuButton(id)->menu()->actions()) titles.append(action->text().replace(u("&&"), u("&")));
    return titles;
  }
  QAction* menuItem(int64_t id, const QString& title) const {
    for (QAction* action : menuButton(id)->menu()->actions()) {
      if (action->text().replace(u("&&"), u("&")) == title) return action;
    }
    return nullptr;
  }
  // Shows the panel, which asks for access, and waits until the lists hold `listID`.
  void showUntilListed(const QString& listID) {
    panel_.show();
    ASSERT_TRUE(minutari::test::refreshUntil(reminders_, [&] {
      return std::ranges::any_of(reminders_.lists(), [&](const TaskList& list) { return list.id == listID; });
    }));
    settle();
  }

  minutari::test::ServerTaskLists server_;
  RemindersExporter reminders_;
  QString text_ = minutari::test::unique("Send the minutes");
  bool refuse_ = false;
  ActionPointsPanel panel_{model_->list(), model_->selected(), meetingLookup(*model_), reminders_};
};

TEST_F(ActionPointsPanelTest, RowsShowTheDoneMarkAndTheAssigneeAndFlipOnlyOnceTheCoreAccepts) {
  select(test::listedMeeting("m1", "done"));
  ASSERT_NE(row(7), nullptr);
  EXPECT_EQ(row(7)->findChild<QLabel*>(u("text"))->text(), text_);
  EXPECT_EQ(row(7)->findChild<QLabel*>(u("assignee"))->text(), u("Ann"));
  EXPECT_EQ(row(8)->findChild<QLabel*>(u("assignee")), nullptr);
  EXPECT_TRUE(row(8)->findChild<QLabel*>(u("text"))->font().strikeOut());
  EXPECT_FALSE(row(7)->findChild<QLabel*>(u("text"))->font().strikeOut());
  EXPECT_EQ(row(7)->findChild<QToolButton*>(u("done"))->accessibleName(), u("Mark as done: ") + text_)
      << "a screen reader lists the button without its row";

  refuse_ = true;
  row(8)->findChild<QToolButton*>(u("done"))->click();
  settle();
  EXPECT_TRUE(row(8)->findChild<QLabel*>(u("text"))->font().strikeOut());
  refuse_ = false;
  row(8)->findChild<QToolButton*>(u("done"))->click();
  settle();
  EXPECT_FALSE(row(8)->findChild<QLabel*>(u("text"))->font().strikeOut());
}

// The rows are made again once the core took the mark; the focus stays on the point it marked, whose button
// now offers the opposite.
TEST_F(ActionPointsPanelTest, MarkingAPointByKeyboardLeavesTheFocusOnItsRow) {
  select(test::listedMeeting("m1", "done"));
  panel_.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&panel_));
  QPointer<QToolButton> done = row(7)->findChild<QToolButton*>(u("done"));
  done->setFocus(Qt::TabFocusReason);
  QTest::keyClick(done, Qt::Key_Space);
  settle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return done.isNull() && QApplication::focusWidget() != nullptr; }));
  QWidget* focused = QApplication::focusWidget();
  EXPECT_EQ(focused->parentWidget(), row(7));
  EXPECT_EQ(focused->accessibleName(), u("Mark as not done: ") + text_);
}

TEST_F(ActionPointsPanelTest, ASendCreatesTheTaskOnceAndTheRowThenSaysInTasks) {
  select(test::listedMeeting("m1", "done"));
  EXPECT_EQ(menuButton(7)->text(), u("Send to Tasks"));
  EXPECT_EQ(menuTitles(7), QStringList{u("Grant access to task lists\u2026")}) << "before access is settled";
  showUntilListed(u("system-task-list"));
  ASSERT_FALSE(reminders_.lists().isEmpty());
  const QStringList titles = menuTitles(7);
  ASSERT_EQ(titles.size(), reminders_.lists().size());
  EXPECT_EQ(titles.first(), remindersMenuLabel(reminders_.lists().first()));
  EXPECT_TRUE(titles.first().endsWith(u(" (default)")));

  QAction* personal = menuItem(7, titles.first());
  ASSERT_NE(personal, nullptr);
  personal->trigger();
  personal->trigger();
  settle();
  EXPECT_FALSE(menuButton(7)->isEnabled()) << "held back while the send runs";
  ASSERT_TRUE(QTest::qWaitFor([&] { return row(7) != nullptr && row(7)->findChild<QWidget*>(u("inReminders")) != nullptr; }, 20000));
  EXPECT_EQ(server_.tasksCalled(text_), 1);
  const QString uid = model_->selected().selectedMeetingActionPoints().first().reminderID;
  EXPECT_EQ(server_.task(u("system-task-list"), uid), std::pair(text_, u("From: Weekly sync\nAssignee: Ann")));
  EXPECT_EQ(row(7)->findChild<QToolButton*>(u("sendToReminders")), nullptr);
  QStringList sentTexts;
  for (const QLabel* label : row(7)->findChild<QWidget*>(u("inReminders"))->findChildren<QLabel*>())
    sentTexts.append(label->text());
  EXPECT_TRUE(sentTexts.contains(u("In Tasks"))) << sentTexts.join(u("|")).toStdString();
}

TEST_F(ActionPointsPanelTest, ASendToADeletedListIsLoggedAndTheMenuStays) {
  select(test::listedMeeting("m1", "done"));
  const QString doomed = server_.make(minutari::test::unique("Soon gone"));
  showUntilListed(doomed);
  const auto list = std::ranges::find_if(reminders_.lists(), [&](const TaskList& each) { return each.id == doomed; });
  QAction* item = menuItem(7, remindersMenuLabel(*list));
  ASSERT_NE(item, nullptr);
  server_.remove(doomed);

  minutari::test::LoggedMessages logged;
  item->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return logged.contains(u("Send to Reminders failed: ")); }, 20000));
  settle();
  EXPECT_EQ(logged.count(u("Send to Reminders failed: Selected list is not available.")), 1);
  ASSERT_NE(menuButton(7), nullptr);
  EXPECT_TRUE(menuButton(7)->isEnabled());
  EXPECT_EQ(core_.callCount("library_action_point_set_reminder"), 0U);
}

TEST_F(ActionPointsPanelTest, AMeetingTheListsDoNotHoldSendsTheTitleMeeting) {
  model_->selectMeeting(u("only-in-a-bookmark"));
  settle();
  showUntilListed(u("system-task-list"));
  ASSERT_NE(row(8), nullptr);
  menuItem(8, menuTitles(8).first())->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return row(8) != nullptr && row(8)->findChild<QWidget*>(u("inReminders")) != nullptr; }, 20000));
  const QString uid = model_->selected().selectedMeetingActionPoints().last().reminderID;
  EXPECT_EQ(server_.task(u("system-task-list"), uid), std::pair(u("Book the room"), u("From: Meeting")));
}

}  // namespace
}  // namespace minutari::app
