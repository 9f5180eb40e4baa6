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
#include "app/detail/LibraryDetailView.h"
#include "app/detail/MeetingHeader.h"
#include "app/detail/SearchNavigator.h"
#include "app/detail/TitleRow.h"
#include "app/detail/TranscriptPanel.h"
#include "app/detail/TranscriptTextView.h"
#include "app/browser/LibrarySidebar.h"
#include "tests/app/testing/BrowserFixture.h"
#include "tests/app/testing/FocusOrder.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <set>

namespace minutari::app::test {
namespace {

class LibraryKeyboardTest : public BrowserTest {
 protected:
  MeetingsPane* pane() { return controller->container()->middle(); }
  void openActive() {
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    // The test's small screen folds the sidebar at the first opening.
    if (controller->container()->sidebar()->isHidden()) controller->container()->toggleSidebar();
    settle();
  }

  // Where a control stands: the toolbar, the sidebar, the middle list, the detail, or the bars below them.
  int regionOf(const QWidget* control) const {
    const LibraryContainer* content = controller->container();
    const std::initializer_list<const QWidget*> regions{controller->toolbar(), content->sidebar()->parentWidget(),
                                                         content->middle(), content->detail()};
    int region = 0;
    for (const QWidget* area : regions) {
      if (area->isAncestorOf(control)) return region;
      ++region;
    }
    return region;
  }

  // The controls Tab stops at, pressed from the toolbar's first button until it comes back there.
  QList<QWidget*> tabRound() const {
    QWidget* first = controller->toolbar()->button(QStringLiteral("toggleSidebar"));
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops{first};
    for (int step = 0; step < 200; ++step) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      if (now == nullptr || now == first) break;
      stops.append(now);
    }
    return stops;
  }

  static QString described(const QWidget* control) {
    const QAccessibleInterface* access = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(control));
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromUtf8(control->metaObject()->className()), access ? access->text(QAccessible::Name) : QString());
  }

  // What is out of order in a round of Tab: a region entered after a later one, or, inside one, a control that
  // stands above or left of the one before it. The navigator floats over the top of the detail and goes first.
  QStringList outOfOrder(const QList<QWidget*>& stops) const {
    QStringList faults;
    QList<QList<test::PlacedControl>> placed(5);
    int region = 0;
    for (const QWidget* stop : stops) {
      const int now = regionOf(stop);
      if (now < region) faults.append(QStringLiteral("%1 after a later pane").arg(described(stop)));
      region = std::max(region, now);
      if (controller->container()->detail()->navigator()->isAncestorOf(stop)) continue;
      placed[now].append({described(stop), QRect(stop->mapTo(controller->window(), QPoint()), stop->size())});
    }
    for (const auto& inRegion : placed) faults += test::readingOrderBreaks(inRegion);
    return faults;
  }

  static QString listed(const QList<QWidget*>& stops) {
    QStringList names;
    for (const QWidget* stop : stops) names.append(described(stop));
    return names.join(QLatin1Char('\n'));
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
  core.markWordInTranscripts("plan");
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
  // The transcript's caret and selection go with the counter, for a screen reader to read the match.
  const TranscriptTextView* transcript = controller->container()->detail()->transcript()->textView();
  const auto caretOnMatch = [&](int index) {
    settle();
    const QTextCursor caret = transcript->textCursor();
    const TextRange match = transcript->matchRanges().value(index);
    return caret.selectionStart() == match.start && caret.selectionEnd() == match.end() &&
           caret.selectedText() == QStringLiteral("plan");
  };
  QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(model().search().transcriptMatchIndex(), (start + 1) % 3);
  EXPECT_TRUE(caretOnMatch((start + 1) % 3));
  QTest::keyClick(field, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(model().search().transcriptMatchIndex(), start);
  EXPECT_TRUE(caretOnMatch(start));
  EXPECT_EQ(field->text(), QStringLiteral("plan")) << "the keys typed nothing";
  EXPECT_TRUE(field->hasFocus());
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

// Tab goes down the window as it reads, pane by pane, in each of its views: the toolbar, the sidebar with its add
// buttons, the middle list, then the detail from the search navigator at its top down to the player; controls
// made after the window (the bookmarks view, a failed transcription's Retry) take their turn by their place.
TEST_F(LibraryKeyboardTest, TabFollowsReadingOrderInEveryView) {
  library.addMeeting("A", "Budget review");
  library.addMeeting("F", "Lost call");
  library.addBookmark({1, "A", 1, 1000, -1, -1, "Ann", "the budget", "", 0, 1, "Budget review"});
  // The meeting whose transcription failed has no transcript, and offers to try again in its place.
  core.handlers().library_transcribe_error = [](const std::string& id) {
    return id == "F" ? std::string("the model is missing") : std::string();
  };
  core.handlers().library_list_segments = [](const std::string& id) {
    if (id == "F") return std::vector<SegmentFfi>{};
    return std::vector<SegmentFfi>{{1, id, 0, 1000, "Ann", "the budget"}, {2, id, 2000, 3000, "", "budget again"}};
  };
  core.handlers().library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{{"A", 1, 0, 1000, "Ann", "the budget", "the budget"}};
  };
  core.markWordInTranscripts("budget");
  openActive();
  const auto walk = [&](const char* view) {
    settle();
    const QList<QWidget*> stops = tabRound();
    EXPECT_EQ(outOfOrder(stops), QStringList()) << view << ":\n" << listed(stops).toStdString();
    std::set<int> regions;
    for (const QWidget* stop : stops) regions.insert(regionOf(stop));
    EXPECT_EQ(regions, (std::set<int>{0, 1, 2, 3})) << view << ":\n" << listed(stops).toStdString();
    // Every stop says what it is or does.
    for (const QWidget* stop : stops) EXPECT_FALSE(described(stop).endsWith(QStringLiteral("\"\""))) << view << ": " << described(stop).toStdString();
    return stops;
  };

  model().selectMeeting(QStringLiteral("A"));
  walk("meetings");
  // Many meetings share a title: each row also reads its date and length.
  const Meeting alpha = *model().meeting(QStringLiteral("A"));
  const QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(pane()->meetingsList());
  ASSERT_NE(rows, nullptr);
  ASSERT_GT(rows->childCount(), 0);
  const QString row = rows->child(0)->text(QAccessible::Name);
  EXPECT_TRUE(row.startsWith(alpha.displayTitle() + QStringLiteral(", "))) << row.toStdString();
  EXPECT_TRUE(row.contains(alpha.durationFormatted())) << row.toStdString();

  model().selectMeeting(QStringLiteral("F"));
  const QList<QWidget*> failed = walk("a failed transcription's detail");
  EXPECT_TRUE(std::ranges::any_of(failed, [](const QWidget* stop) { return described(stop).endsWith(QStringLiteral("\"Retry\"")); }))
      << listed(failed).toStdString();

  model().selectMeeting(QStringLiteral("A"));
  model().search().setSearchQuery(QStringLiteral("budget"));
  ASSERT_TRUE(QTest::qWaitFor([this] {
    settle();
    return model().search().transcriptMatchCount() > 0;
  }));
  const QList<QWidget*> searching = walk("search results");
  EXPECT_TRUE(searching.contains(controller->container()->detail()->navigator()->findChild<QToolButton*>()))
      << listed(searching).toStdString();

  model().search().setSearchQuery(QString());
  model().search().clearSearch();
  model().list().setFilter(LibraryFilter::allBookmarks());
  const QList<QWidget*> bookmarks = walk("bookmarks");
  // The bookmarks come right after the sidebar, not after the detail they were made after.
  const qsizetype list = bookmarks.indexOf(pane()->bookmarks()->list());
  ASSERT_GT(list, 0) << listed(bookmarks).toStdString();
  EXPECT_LE(regionOf(bookmarks.at(list - 1)), 2) << listed(bookmarks).toStdString();
}

// Ctrl+F from anywhere in the window leads to the search field, where the sidebar would have taken the typing
// as a row's name; Down goes on into the results, and Escape empties the field and ends the search.
TEST_F(LibraryKeyboardTest, CtrlFFindsTheSearchFieldDownEntersTheResultsAndEscapeEmptiesIt) {
  library.addMeeting("A", "Alpha");
  library.addMeeting("B", "Budget review");
  core.handlers().library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{{"B", 41, 75000, 76000, "Ann", "the budget", "the budget"}};
  };
  openActive();
  LibrarySidebar* sidebar = controller->container()->sidebar();
  sidebar->setFocus();
  QTest::keyClick(sidebar, Qt::Key_F, Qt::ControlModifier);
  QLineEdit* field = controller->toolbar()->searchField();
  ASSERT_TRUE(field->hasFocus());
  QTest::keyClicks(field, QStringLiteral("budget"));
  ASSERT_TRUE(QTest::qWaitFor([this] {
    settle();
    return pane()->currentWidget() == pane()->searchResults();
  }));
  QTest::keyClick(field, Qt::Key_Down);
  EXPECT_TRUE(pane()->searchResults()->hasFocus());
  settle();
  EXPECT_EQ(model().list().selectedMeetingID(), QStringLiteral("B")) << "the first result opened";
  QTest::keyClick(pane()->searchResults(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(field->hasFocus());
  EXPECT_EQ(field->selectedText(), QStringLiteral("budget")) << "typing replaces the query";
  QTest::keyClick(field, Qt::Key_Escape);
  settle();
  EXPECT_EQ(field->text(), QString());
  EXPECT_EQ(model().search().searchQuery(), QString());
  EXPECT_EQ(pane()->currentWidget(), pane()->meetingsList());
  EXPECT_TRUE(controller->window()->isVisible()) << "Escape closes nothing";
}

// After a title edit ended by Return or Escape the focus is back on the pencil that began it, and a search's
// meeting, which the sidebar's folder does not list, stays the one shown.
TEST_F(LibraryKeyboardTest, AnEndedTitleEditGivesTheFocusBackAndKeepsTheSearchsMeeting) {
  library.addFolder(1, "Team");
  library.addMeeting("A", "Alpha", 1);
  library.addMeeting("B", "Budget review");
  core.handlers().library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{{"B", 41, 75000, 76000, "Ann", "the budget", "the budget"}};
  };
  openActive();
  model().list().setFilter(LibraryFilter::folder(1));
  model().search().setSearchQuery(QStringLiteral("budget"));
  ASSERT_TRUE(QTest::qWaitFor([this] {
    settle();
    return pane()->currentWidget() == pane()->searchResults() && pane()->searchResults()->model()->rowCount() > 0;
  }));
  pane()->searchResults()->setFocus();
  QTest::keyClick(pane()->searchResults(), Qt::Key_Down);
  settle();
  ASSERT_EQ(model().list().selectedMeetingID(), QStringLiteral("B"));
  TitleRow* title = controller->container()->detail()->header()->titleRow();
  for (const Qt::Key ending : {Qt::Key_Return, Qt::Key_Escape}) {
    title->editButton()->setFocus();
    QTest::keyClick(title->editButton(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->field()->hasFocus(); }));
    QTest::keyClicks(title->field(), QStringLiteral(" plan"));
    QTest::keyClick(title->field(), ending);
    settle();
    EXPECT_TRUE(title->editButton()->hasFocus()) << QApplication::focusWidget()->metaObject()->className();
    EXPECT_TRUE(title->field()->isHidden());
    EXPECT_EQ(model().list().selectedMeetingID(), QStringLiteral("B"));
    EXPECT_FALSE(controller->container()->detail()->showsPlaceholder());
  }
  EXPECT_EQ(library.renames, (std::vector<std::pair<std::string, std::string>>{{"B", "Budget review plan"}}))
      << "Return saved, Escape dropped";
}

}  // namespace
}  // namespace minutari::app::test
