// The library window driven from the keyboard, as its user would: the arrow keys open what they move to
// in every list, and the match keys work from the search field where the typing left the focus.
#include "app/browser/BookmarksPane.h"
#include "app/browser/LibraryContainer.h"
#include "app/browser/LibraryToolbar.h"
#include "app/browser/MeetingsList.h"
#include "app/browser/MeetingsPane.h"
#include "app/browser/SearchResultsModel.h"
#include "app/browser/SearchResultsView.h"
#include "app/browser/UndoBar.h"
#include "tests/app/testing/BrowserFixture.h"

#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace minutari::app::test {
namespace {

class LibraryKeyboardTest : public BrowserTest {
 protected:
  MeetingsPane* pane() { return controller->container()->middle(); }
  void openActive() {
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
  }
};

TEST_F(LibraryKeyboardTest, DeleteInTheMeetingsListAsksAndCtrlZBringsTheMeetingBack) {
  library.addMeeting("A", "Board review");
  library.addMeeting("B", "Standup");
  openActive();
  const auto listed = [this] {
    QStringList ids;
    for (const Meeting& shown : model().list().meetings()) ids.append(shown.id);
    ids.sort();
    return ids;
  };
  const QStringList both{QStringLiteral("A"), QStringLiteral("B")};
  UndoBar* bar = controller->container()->undoBar();
  MeetingsList* list = pane()->meetingsList();
  list->setFocus();
  model().list().setSelectedMeetingIDs({QStringLiteral("A")});
  settle();

  dialogs->removalAnswer = false;
  QTest::keyClick(list, Qt::Key_Delete);
  settle();
  ASSERT_EQ(dialogs->alerts.size(), 1U);
  EXPECT_EQ(dialogs->alerts[0].title, QStringLiteral("Delete “Board review”?"));
  EXPECT_EQ(listed(), both) << "answered no";

  dialogs->removalAnswer = true;
  QTest::keyClick(list, Qt::Key_Delete);
  settle();
  EXPECT_EQ(listed(), QStringList{QStringLiteral("B")});
  ASSERT_FALSE(bar->isHidden());

  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isHidden(); }, 20000));
  settle();
  EXPECT_EQ(listed(), both);
  EXPECT_EQ(core.callCount("library_delete_meeting"), 0U);

  // The undo keeps one removal: with two meetings selected the key asks nothing and deletes nothing.
  model().list().setSelectedMeetingIDs({QStringLiteral("A"), QStringLiteral("B")});
  settle();
  QTest::keyClick(list, Qt::Key_Delete);
  settle();
  EXPECT_EQ(dialogs->alerts.size(), 2U);
  EXPECT_EQ(listed(), both);
  EXPECT_TRUE(bar->isHidden());
}

TEST_F(LibraryKeyboardTest, ArrowKeysInTheBookmarksOpenEachBookmarkTheyReach) {
  library.addMeeting("A", "Alpha");
  library.addMeeting("B", "Beta");
  library.addBookmark({1, "A", 1, 1000, -1, -1, "Ann", "first words", "", 0, 2, "Alpha"});
  library.addBookmark({2, "B", 1, 9000, -1, -1, "Bo", "second words", "", 0, 1, "Beta"});
  openActive();
  model().list().setFilter(LibraryFilter::allBookmarks());
  settle();
  QListView* list = pane()->bookmarks()->list();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Home);
  settle();
  const std::optional<QString> first = model().list().selectedMeetingID();
  ASSERT_TRUE(first.has_value());
  QTest::keyClick(list, Qt::Key_Down);
  settle();
  ASSERT_TRUE(model().list().selectedMeetingID().has_value());
  EXPECT_NE(model().list().selectedMeetingID(), first) << "the second bookmark's meeting";
  QTest::keyClick(list, Qt::Key_Up);
  settle();
  EXPECT_EQ(model().list().selectedMeetingID(), first);
}

TEST_F(LibraryKeyboardTest, ArrowKeysInTheSearchResultsOpenEachHit) {
  library.addMeeting("A", "Alpha");
  library.addMeeting("B", "Budget review");
  core.handlers().library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{{"B", 41, 75000, 76000, "Ann", "the budget", "the budget"},
                                     {"B", 42, 360000, 361000, "", "budget again", "budget again"}};
  };
  openActive();
  model().selectMeeting(QStringLiteral("A"));
  model().search().setSearchQuery(QStringLiteral("budget"));
  settle();
  SearchResultsView* results = pane()->searchResults();
  ASSERT_EQ(results->results()->rowCount(), 3);
  results->setFocus();
  QTest::keyClick(results, Qt::Key_Down);
  settle();
  EXPECT_EQ(model().list().selectedMeetingID(), QStringLiteral("B"));
  QTest::keyClick(results, Qt::Key_Down);
  QTest::keyClick(results, Qt::Key_Down);
  EXPECT_EQ(results->selectedHitID(), 42);
  EXPECT_EQ(model().search().pendingScrollSegmentID(), 42);
}

TEST_F(LibraryKeyboardTest, CtrlGStepsThroughMatchesWhileTheSearchFieldHasTheFocus) {
  library.addMeeting("A", "Weekly");
  core.handlers().library_list_segments = [](const std::string& id) {
    return std::vector<SegmentFfi>{{1, id, 0, 1000, "Me", "a plan"}, {2, id, 2000, 3000, "", "the plan"},
                                   {3, id, 4000, 5000, "", "plan b"}};
  };
  core.handlers().library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{{"A", 1, 0, 1000, "Me", "a plan", "a plan"}};
  };
  openActive();
  model().selectMeeting(QStringLiteral("A"));
  settle();
  QLineEdit* field = controller->toolbar()->searchField();
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("plan"));
  ASSERT_TRUE(QTest::qWaitFor([this] {
    settle();
    return model().search().transcriptMatchCount() == 3;
  }));
  ASSERT_TRUE(field->hasFocus());
  const int start = model().search().transcriptMatchIndex();
  QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(model().search().transcriptMatchIndex(), (start + 1) % 3);
  QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(model().search().transcriptMatchIndex(), start);
  EXPECT_EQ(field->text(), QStringLiteral("plan")) << "the keys typed nothing";
}

TEST_F(LibraryKeyboardTest, TheMagnifierInTheSearchFieldLeadsToTheField) {
  library.addMeeting("A", "Weekly");
  openActive();
  pane()->meetingsList()->setFocus();
  QLineEdit* field = controller->toolbar()->searchField();
  ASSERT_FALSE(field->hasFocus());
  QToolButton* magnifier = nullptr;
  for (QToolButton* button : field->findChildren<QToolButton*>()) {
    if (button->defaultAction() && button->defaultAction()->text() == field->placeholderText()) magnifier = button;
  }
  ASSERT_NE(magnifier, nullptr);
  magnifier->click();
  EXPECT_TRUE(field->hasFocus());
}

}  // namespace
}  // namespace minutari::app::test
