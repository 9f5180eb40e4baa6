#include "app/browser/BookmarkListModel.h"
#include "app/browser/BookmarksPane.h"
#include "app/browser/EmptyState.h"
#include "app/browser/GrowingTextEdit.h"
#include "app/browser/LibraryContainer.h"
#include "app/browser/MeetingActions.h"
#include "app/browser/MeetingListModel.h"
#include "app/browser/MeetingsList.h"
#include "app/browser/MeetingsPane.h"
#include "app/browser/SearchResultsModel.h"
#include "app/browser/SearchResultsView.h"
#include "app/browser/TextSheet.h"
#include "app/browser/UndoBar.h"
#include "app/library/LibraryTransfer.h"
#include "app/shell/PopoverWidgets.h"
#include "app/support/DateTexts.h"
#include "tests/app/testing/BrowserFixture.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace minutari::app::test {
namespace {

class MeetingsPaneTest : public BrowserTest {
 protected:
  MeetingsPane* pane() { return controller->container()->middle(); }
  MeetingActions& actions() { return *controller->container()->meetingActions(); }
  Meeting meeting(const char* id) { return *model().meeting(QString::fromUtf8(id)); }
  QStringList menuTexts(QMenu& menu, bool enabledOnly) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
      if (!action->isSeparator() && (!enabledOnly || action->isEnabled())) texts.append(action->iconText());
    }
    return texts;
  }
};

TEST_F(MeetingsPaneTest, ContentFollowsFilterQueryAndMeetings) {
  open();
  EXPECT_EQ(pane()->currentWidget(), pane()->nothingHere());
  EXPECT_EQ(pane()->nothingHere()->description()->text(),
            QStringLiteral("Start a call in a meeting app and it'll show up here."));

  library.addMeeting("A", "Alpha");
  model().refreshMeetings();
  EXPECT_EQ(pane()->currentWidget(), pane()->meetingsList());

  // Only spaces: the results are shown, and the search finds nothing.
  model().search().setSearchQuery(QStringLiteral("  "));
  settle();
  EXPECT_EQ(pane()->currentWidget(), pane()->noMatches());

  const size_t searches = core.callCount("library_search");
  model().list().setFilter(LibraryFilter::allBookmarks());
  settle();
  ASSERT_NE(pane()->bookmarks(), nullptr);
  EXPECT_EQ(pane()->currentWidget(), pane()->bookmarks());
  model().search().setSearchQuery(QStringLiteral("quote"));
  settle();
  EXPECT_EQ(core.callCount("library_search"), searches);
  EXPECT_EQ(pane()->currentWidget(), pane()->bookmarks());

  model().list().setFilter(LibraryFilter::folder(4));
  model().search().clearSearch();
  settle();
  EXPECT_EQ(pane()->bookmarks(), nullptr);
  EXPECT_EQ(pane()->nothingHere()->description()->text(),
            QStringLiteral("No meetings in this folder yet — drag or use the context menu."));
}

TEST_F(MeetingsPaneTest, ASearchTextTooLongToSearchSaysSoWhereNothingIsFound) {
  library.addMeeting("A", "Alpha");
  open();
  // As the core answers: a text past its limit is not searched, and the read error says why.
  std::optional<std::string> failure;
  core.handlers().library_search = [&](const std::string& query, int64_t) {
    if (query.size() > 4096) failure = "search text too long: " + std::to_string(query.size()) + " bytes, at most 4096";
    return std::vector<SearchHitFfi>{};
  };
  core.handlers().library_take_read_error = [&] { return std::exchange(failure, std::nullopt); };
  const QString description = QStringLiteral("Searched titles, summaries, people and transcripts.");

  model().search().setSearchQuery(QString(5000, QLatin1Char('a')));
  settle();
  EXPECT_EQ(pane()->currentWidget(), pane()->noMatches());
  EXPECT_EQ(pane()->noMatches()->description()->text(),
            QStringLiteral("The search text is too long to search: 5000 bytes, at most 4096."));

  model().search().setSearchQuery(QStringLiteral("alpha"));
  settle();
  EXPECT_EQ(pane()->currentWidget(), pane()->noMatches());
  EXPECT_EQ(pane()->noMatches()->description()->text(), description);
}

TEST_F(MeetingsPaneTest, RowsShowTitlesDurationsAndStatusesAsText) {
  library.addMeeting("A", "<b>x</b>");
  library.addMeeting("B", "", 0, "failed");
  MeetingFfi shortOne = doneMeeting("C", "Standup");
  shortOne.started_at = 1767225600;
  shortOne.ended_at = shortOne.started_at + 59;
  shortOne.app_name = "Zoom";
  core.addMeeting(shortOne);
  // A recording that ended early keeps why in its own error; its transcription did not fail.
  MeetingFfi cutShort = doneMeeting("D", "Line one\nline\x02two");
  cutShort.error = "the audio server went away";
  core.addMeeting(cutShort);
  // The transcription's failure is stored apart from the meeting's row.
  core.handlers().library_transcribe_error = [](const std::string& id) {
    return id == "C" ? std::string("whisper: model file missing") : std::string();
  };
  open();
  model().list().setShowAllStatuses(true);
  model().refreshMeetings();
  MeetingListModel* rows = pane()->meetingsList()->meetings();
  ASSERT_EQ(rows->rowCount(), 4);
  auto row = [&](const char* id) {
    for (int r = 0; r < rows->rowCount(); ++r) {
      if (rows->index(r).data(MeetingListModel::idRole).toString() == QString::fromUtf8(id)) return rows->index(r);
    }
    return QModelIndex();
  };
  EXPECT_EQ(row("A").data().toString(), QStringLiteral("<b>x</b>"));
  EXPECT_EQ(row("A").data(MeetingListModel::durationRole).toString(), QStringLiteral("125:05"));
  EXPECT_EQ(row("A").data(MeetingListModel::statusRole).toString(), QString());
  EXPECT_EQ(row("B").data().toString(), QStringLiteral("Recording"));
  EXPECT_EQ(row("B").data(MeetingListModel::statusRole).toString(), QStringLiteral("failed"));
  EXPECT_EQ(row("B").data(MeetingListModel::statusColorRole).value<QColor>(), QColor(0xE0, 0x3E, 0x36));
  EXPECT_EQ(row("C").data(MeetingListModel::durationRole).toString(), QStringLiteral("59s"));
  // Read as one, a row says what its look says, and a failed transcription, which a saved meeting carries.
  EXPECT_FALSE(row("A").data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("failed")));
  EXPECT_TRUE(row("B").data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", failed")));
  EXPECT_TRUE(row("C").data(Qt::AccessibleTextRole).toString().endsWith(QStringLiteral(", transcription failed")));
  const QString cutShortName = row("D").data(Qt::AccessibleTextRole).toString();
  EXPECT_FALSE(cutShortName.contains(QStringLiteral("failed"))) << cutShortName.toStdString();
  EXPECT_TRUE(cutShortName.startsWith(QStringLiteral("Line one line two, "))) << cutShortName.toStdString();
  EXPECT_TRUE(row("C").data(MeetingListModel::detailRole).toString().endsWith(QStringLiteral(" · Zoom")));
  // The same date and time as the meeting's own header shows.
  EXPECT_TRUE(row("C").data(MeetingListModel::detailRole).toString().startsWith(
      mediumDateShortTime(model().meeting(QStringLiteral("C"))->startedAt)));

  std::unique_ptr<QMimeData> drag(rows->mimeData({row("A"), row("C")}));
  EXPECT_EQ(drag->text(), QStringLiteral("A\nC"));
}

TEST_F(MeetingsPaneTest, SelectingTwoRowsShowsNoOtherMeeting) {
  library.addMeeting("A", "Alpha");
  library.addMeeting("B", "Beta");
  open();
  MeetingsList* list = pane()->meetingsList();
  const std::optional<QString> shown = model().list().selectedMeetingID();
  ASSERT_TRUE(shown.has_value());
  list->selectAll();
  EXPECT_EQ(model().list().selectedMeetingIDs().size(), 2);
  EXPECT_EQ(model().list().selectedMeetingID(), shown);

  const QModelIndex other = list->meetings()->index(*shown == QStringLiteral("A") ? 1 : 0);
  list->selectionModel()->select(other, QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(model().list().selectedMeetingID(), other.data(MeetingListModel::idRole).toString());
  // The model's set shows in the list.
  model().list().setSelectedMeetingIDs({QStringLiteral("A"), QStringLiteral("B")});
  EXPECT_EQ(list->selectionModel()->selectedIndexes().size(), 2);
}

// The list changes row by row: a row changed or added elsewhere leaves the chosen row selected and current,
// and the list where it was scrolled to.
TEST_F(MeetingsPaneTest, TheChosenRowAndTheScrollStayWhenOtherRowsChange) {
  const auto meetingAt = [](int minute, const char* title) {
    MeetingFfi meeting = doneMeeting(qPrintable(QStringLiteral("m%1").arg(minute)), title);
    meeting.started_at = 1767225600 + minute * 60;
    return meeting;
  };
  std::vector<MeetingFfi> listed;
  for (int minute = 39; minute >= 0; --minute) listed.push_back(meetingAt(minute, "Weekly"));
  core.handlers().library_list_meetings = [&](int64_t) { return listed; };
  open();
  MeetingsList* list = pane()->meetingsList();
  const QModelIndex chosen = list->meetings()->index(30);
  const QString chosenID = chosen.data(MeetingListModel::idRole).toString();
  list->setCurrentIndex(chosen);
  list->scrollTo(chosen, QAbstractItemView::PositionAtCenter);
  settle();
  const int scrolled = list->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0) << "the list must be long enough to scroll";
  ASSERT_EQ(model().list().selectedMeetingID(), chosenID);

  const auto expectChosenRowKept = [&](const char* step) {
    EXPECT_EQ(list->currentIndex().data(MeetingListModel::idRole).toString(), chosenID) << step;
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1) << step;
    EXPECT_EQ(selected.first().data(MeetingListModel::idRole).toString(), chosenID) << step;
    EXPECT_EQ(model().list().selectedMeetingID(), chosenID) << step;
  };
  listed.front().title = "Renamed";
  model().refreshMeetings();
  settle();
  expectChosenRowKept("a row elsewhere renamed");
  EXPECT_EQ(list->meetings()->index(0).data().toString(), QStringLiteral("Renamed"));
  EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);

  listed.insert(listed.begin(), meetingAt(60, "Newest"));
  model().refreshMeetings();
  settle();
  expectChosenRowKept("a newer meeting listed above");
  EXPECT_EQ(list->meetings()->index(0).data().toString(), QStringLiteral("Newest"));
}

// New results keep the chosen hit highlighted while it is listed; when it leaves, the highlight opens no other row.
TEST_F(MeetingsPaneTest, TheChosenHitStaysHighlightedAndWhenItLeavesNothingElseOpens) {
  library.addMeeting("A", "Alpha");
  library.addMeeting("B", "Budget review");
  std::vector<SearchHitFfi> hits{{"B", 41, 0, 1000, "", "the budget", "the budget"},
                                 {"B", 42, 5000, 6000, "", "budget again", "budget again"},
                                 {"A", 43, 0, 1000, "", "budget too", "budget too"}};
  core.handlers().library_search = [&](const std::string&, int64_t) { return hits; };
  open();
  model().search().setSearchQuery(QStringLiteral("budget"));
  model().search().runSearch();
  settle();
  SearchResultsView* results = pane()->searchResults();
  const auto currentHit = [&] { return results->currentIndex().data(SearchResultsModel::hitIDRole); };
  results->setCurrentIndex(results->results()->index(results->results()->rowOfHit(42)));
  settle();
  ASSERT_EQ(model().list().selectedMeetingID(), QStringLiteral("B"));

  hits.erase(hits.begin());
  model().search().runSearch();
  settle();
  EXPECT_EQ(currentHit(), QVariant::fromValue<qint64>(42)) << "a hit above it left";

  hits.erase(hits.begin());
  model().search().runSearch();
  settle();
  EXPECT_FALSE(results->currentIndex().isValid());
  EXPECT_EQ(model().list().selectedMeetingID(), QStringLiteral("B")) << "the row after the chosen one was not opened";
}

// Read by a screen reader, a result row says what it shows: a hit its words without the markers around the
// matches, its speaker, place and a match by meaning; a meeting's row why it was found, as its second line does.
TEST_F(MeetingsPaneTest, SearchResultRowsReadWhatTheyShowWithoutMarkers) {
  library.addMeeting("A", "Alpha");
  MeetingFfi budget = doneMeeting("B", "Budget review");
  budget.started_at = 1767225600;
  core.addMeeting(budget);
  core.handlers().library_search_meetings = [](const std::string&, int64_t) {
    MeetingSearchHitFfi byTitle{doneMeeting("A", "Alpha"), true, true, ""};
    return std::vector<MeetingSearchHitFfi>{byTitle};
  };
  core.handlers().library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{{"B", 41, 75000, 76000, "Ann", "the budget\tnow", "the \x02" "budget\x03\tnow"},
                                     {"B", 42, 3600000, 3601000, "", "budget", "\x02" "budget"}};
  };
  open();
  model().search().setSearchQuery(QStringLiteral("budget"));
  settle();
  SearchResultsView* results = pane()->searchResults();
  ASSERT_EQ(pane()->currentWidget(), results);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(results);
  ASSERT_NE(list, nullptr);
  QStringList names;
  for (int i = 0; i < list->childCount(); ++i) names.append(list->child(i)->text(QAccessible::Name));
  const QString alphaWhen = mediumDateShortTime(QDateTime::fromSecsSinceEpoch(doneMeeting("A", "Alpha").started_at));
  const QString budgetWhen = mediumDateShortTime(QDateTime::fromSecsSinceEpoch(budget.started_at));
  EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha, %1, matched in Title, Summary").arg(alphaWhen),
                                QStringLiteral("Budget review, %1, matched in 2 lines").arg(budgetWhen),
                                QStringLiteral("the budget now, Ann, 1:15"), QStringLiteral("budget, 60:00")}));
}

TEST_F(MeetingsPaneTest, MenuEnablingFollowsStatusAndRunningExports) {
  library.addMeeting("done", "Done");
  library.addMeeting("failed", "Failed", 0, "failed");
  for (const char* live : {"preparing", "recording", "stopping", "finalizing"}) library.addMeeting(live, live, 0, live);
  library.addFolder(1, "Board &Investors");
  library.addFolder(2, "Line one\nline two\tafter a tab");
  open();
  model().list().setShowAllStatuses(true);
  model().catalog().refreshAllFolders();
  model().refreshMeetings();
  const QStringList all{QStringLiteral("Rename…"), QStringLiteral("Move to folder"), QStringLiteral("Re-transcribe"),
                        QStringLiteral("Re-summarize"), QStringLiteral("Export…"), QStringLiteral("Export for Transfer…"),
                        QStringLiteral("Delete")};
  EXPECT_EQ(menuTexts(*actions().menu(meeting("done")), true), all);
  EXPECT_EQ(menuTexts(*actions().menu(meeting("failed")), true),
            (QStringList{all[0], all[1], all[2], all[5], all[6]}));
  for (const char* live : {"preparing", "recording", "stopping", "finalizing"}) {
    EXPECT_EQ(menuTexts(*actions().menu(meeting(live)), true), (QStringList{all[0], all[1], all[5]})) << live;
  }
  controller->transfer()->status().setExportStatus(QStringLiteral("Exporting meeting…"));
  EXPECT_EQ(menuTexts(*actions().menu(meeting("done")), true),
            (QStringList{all[0], all[1], all[2], all[3], all[6]}));
  controller->transfer()->status().setExportStatus(std::nullopt);

  auto menu = actions().menu(meeting("done"));
  QMenu* folders = menu->actions().at(1)->menu();
  EXPECT_EQ(menuTexts(*folders, false), (QStringList{QStringLiteral("None"), QStringLiteral("Board &Investors"),
                                                     QStringLiteral("Line one line two after a tab")}))
      << "names as written, each on its line";
}

TEST_F(MeetingsPaneTest, BundleExportCoversTheSelectionOnlyWhenTheRowIsInIt) {
  for (const char* id : {"A", "B", "C", "D"}) library.addMeeting(id, id);
  open();
  model().list().setSelectedMeetingIDs({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
  EXPECT_EQ(actions().bundleExportLabel(meeting("B")), QStringLiteral("Export 3 Meetings…"));
  EXPECT_EQ(actions().bundleExportIDs(meeting("B")).size(), 3);
  EXPECT_EQ(actions().bundleExportLabel(meeting("D")), QStringLiteral("Export for Transfer…"));
  EXPECT_EQ(actions().bundleExportIDs(meeting("D")), QStringList{QStringLiteral("D")});
  // Delete removes only the row's meeting.
  auto menu = actions().menu(meeting("B"));
  menu->actions().last()->trigger();
  controller->removal().commit();
  std::vector<std::vector<std::string>> deleted;
  for (const auto& call : core.calls()) {
    if (call.function == "library_delete_meeting") deleted.push_back(call.arguments);
  }
  EXPECT_EQ(deleted, (std::vector<std::vector<std::string>>{{"B"}}));
}

TEST_F(MeetingsPaneTest, DeleteAsksNamingTheMeetingAndCancelKeepsIt) {
  library.addMeeting("A", "Board review");
  open();
  auto deletions = [this] { return core.callCount("library_delete_meeting"); };
  dialogs->removalAnswer = false;
  actions().menu(meeting("A"))->actions().last()->trigger();
  ASSERT_EQ(dialogs->alerts.size(), 1U);
  EXPECT_EQ(dialogs->alerts[0].kind, QStringLiteral("removal"));
  EXPECT_EQ(dialogs->alerts[0].title, QStringLiteral("Delete “Board review”?"));
  EXPECT_TRUE(dialogs->alerts[0].text.contains(QStringLiteral("recordings")));
  EXPECT_EQ(deletions(), 0U);
  EXPECT_EQ(model().list().meetings().size(), 1);

  dialogs->removalAnswer = true;
  actions().menu(meeting("A"))->actions().last()->trigger();
  controller->removal().commit();
  EXPECT_EQ(deletions(), 1U);
}

class MeetingUndoTest : public MeetingsPaneTest {
 protected:
  void SetUp() override {
    library.addMeeting("A", "Board review");
    library.addMeeting("B", "Standup");
    open();
    dialogs->removalAnswer = true;
  }
  void deleteMeeting(const char* id) {
    actions().menu(meeting(id))->actions().last()->trigger();
    settle();
  }
  QStringList listed() {
    QStringList ids;
    for (const Meeting& shown : model().list().meetings()) ids.append(shown.id);
    ids.sort();
    return ids;
  }
  std::vector<std::string> deleted() {
    std::vector<std::string> ids;
    for (const auto& call : core.calls()) {
      if (call.function == "library_delete_meeting") ids.push_back(call.arguments.at(0));
    }
    return ids;
  }
  UndoBar* bar() { return controller->container()->undoBar(); }
};

TEST_F(MeetingUndoTest, ADeletedMeetingIsOnlyHiddenUntilUndoBringsItBack) {
  const int64_t all = model().catalog().allCount();
  EXPECT_TRUE(bar()->isHidden());
  model().selectMeeting(QStringLiteral("A"));
  settle();

  deleteMeeting("A");
  EXPECT_TRUE(deleted().empty()) << "the library still holds the meeting whole";
  EXPECT_EQ(listed(), QStringList{QStringLiteral("B")});
  EXPECT_EQ(model().catalog().allCount(), all - 1);
  EXPECT_EQ(model().list().selectedMeetingID(), std::optional(QStringLiteral("B")));
  ASSERT_FALSE(bar()->isHidden());
  EXPECT_EQ(bar()->text()->fullText(), QStringLiteral("“Board review” deleted"));

  QTest::mouseClick(bar()->undoButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(model().catalog().allCount(), all);
  EXPECT_TRUE(bar()->isHidden());
  EXPECT_TRUE(deleted().empty());
}

TEST_F(MeetingUndoTest, TheDeletionIsCarriedOutWhenTheUndoTimeEndsTheNextOneStartsOrTheWindowGoes) {
  controller->removal().setUndoTime(std::chrono::milliseconds(1));
  deleteMeeting("A");
  ASSERT_TRUE(QTest::qWaitFor([this] { return !deleted().empty(); }, 20000));
  settle();
  EXPECT_EQ(deleted(), std::vector<std::string>{"A"});
  EXPECT_EQ(listed(), QStringList{QStringLiteral("B")});
  EXPECT_TRUE(bar()->isHidden());

  library.addMeeting("C", "Retro");
  model().refreshMeetings();
  controller->removal().setUndoTime(PendingRemoval::undoTime);
  deleteMeeting("B");
  deleteMeeting("C");
  EXPECT_EQ(deleted(), (std::vector<std::string>{"A", "B"})) << "a second deletion carries out the first";
  EXPECT_EQ(bar()->text()->fullText(), QStringLiteral("“Retro” deleted"));
  controller.reset();
  EXPECT_EQ(deleted(), (std::vector<std::string>{"A", "B", "C"})) << "nothing pending is dropped at the end";
}

TEST_F(MeetingsPaneTest, RenameTrimsAndIgnoresBlankTitles) {
  library.addMeeting("A", "");
  open();
  actions().startRename(meeting("A"));
  ASSERT_NE(actions().renameSheet(), nullptr);
  EXPECT_EQ(actions().renameSheet()->field()->text(), QStringLiteral("Recording"));
  actions().renameSheet()->field()->setText(QStringLiteral(" \t "));
  actions().renameSheet()->runCommit();
  EXPECT_TRUE(library.renames.empty());
  actions().commitRename(meeting("A"), QStringLiteral("  Plan\t"));
  ASSERT_EQ(library.renames.size(), 1U);
  EXPECT_EQ(library.renames[0].second, "Plan");
}

TEST_F(MeetingsPaneTest, ExportShowsItsStatusThenRevealsOrAlerts) {
  library.addMeeting("A", "Weekly sync");
  std::optional<QString> statusDuringExport;
  core.handlers().meeting_can_export_mp4 = [](const std::string&) { return false; };
  core.handlers().export_meeting_mp3 = [this, &statusDuringExport](const std::string&, const std::string& path) {
    statusDuringExport = controller->transfer()->status().exportStatus();
    return path.ends_with("fail.mp3") ? CoreResult{"disk full", false} : CoreResult{"", true};
  };
  open();
  exportFile = dir.filePath(QStringLiteral("out.mp3"));
  actions().exportMeeting(meeting("A"));
  EXPECT_EQ(controller->transfer()->status().exportStatus(), QStringLiteral("Exporting “Weekly sync”…"));
  settle();
  EXPECT_EQ(proposedExportNames, QStringList{QStringLiteral("Weekly sync.mp3")});
  EXPECT_EQ(controller->transfer()->status().exportStatus(), std::nullopt);
  EXPECT_EQ(revealed, QStringList{*exportFile});

  exportFile = dir.filePath(QStringLiteral("fail.mp3"));
  actions().exportMeeting(meeting("A"));
  settle();
  ASSERT_EQ(dialogs->alerts.size(), 1U);
  EXPECT_EQ(dialogs->alerts[0].title, QStringLiteral("Export failed"));
  EXPECT_EQ(dialogs->alerts[0].text, QStringLiteral("disk full"));
  EXPECT_EQ(dialogs->alerts[0].status, std::nullopt);

  exportFile.reset();
  actions().exportMeeting(meeting("A"));
  EXPECT_EQ(controller->transfer()->status().exportStatus(), std::nullopt);
}

TEST_F(MeetingsPaneTest, ChoosingAHitOpensItsMeetingAtTheSegmentAndAHeaderOnlyTheMeeting) {
  library.addMeeting("A", "Alpha");
  library.addMeeting("B", "Budget review");
  core.handlers().library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{{"B", 41, 75000, 76000, "Ann", "the budget", "the \x02" "budget\x03"},
                                     {"B", 42, 3600000, 3601000, "", "budget again", "budget again"}};
  };
  open();
  model().selectMeeting(QStringLiteral("A"));
  model().search().setSearchQuery(QStringLiteral("budget"));
  settle();
  SearchResultsView* results = pane()->searchResults();
  ASSERT_EQ(pane()->currentWidget(), results);
  ASSERT_EQ(results->results()->rowCount(), 3);
  results->chooseRow(0);
  EXPECT_EQ(model().list().selectedMeetingID(), QStringLiteral("B"));
  EXPECT_EQ(model().search().pendingScrollSegmentID(), std::nullopt);
  model().selectMeeting(QStringLiteral("A"));
  results->chooseRow(2);
  EXPECT_EQ(model().list().selectedMeetingID(), QStringLiteral("B"));
  EXPECT_EQ(model().search().pendingScrollSegmentID(), 42);
  EXPECT_EQ(results->selectedHitID(), 42);
  model().search().setSearchQuery(QStringLiteral("budget r"));
  settle();
  EXPECT_EQ(results->selectedHitID(), std::nullopt);
}

BookmarkFfi bookmarkRow(int64_t id, const char* quote, const char* speaker, const char* title, const char* note,
                        int64_t startMs = 0, int64_t folder = 0) {
  return {id, "A", 1, startMs, -1, -1, speaker, quote, note, folder, 0, title};
}

TEST_F(MeetingsPaneTest, BookmarksNarrowByTheSearchTextInAnyField) {
  const QList<Bookmark> bookmarks{
      {.id = 1, .speaker = QStringLiteral("ann"), .quote = QStringLiteral("We ship on Friday")},
      {.id = 2, .quote = QStringLiteral("Budget is tight"), .note = QStringLiteral("ask finance")},
      {.id = 3, .quote = QStringLiteral("Hiring plan"), .meetingTitle = QStringLiteral("Weekly sync")}};
  const std::pair<const char*, QList<int64_t>> cases[] = {
      {"", {1, 2, 3}}, {"   ", {1, 2, 3}}, {"ANN", {1}}, {"FINANCE", {2}}, {"weekly", {3}},
      {"ship on", {1}}, {"ship friday", {}}, {"\tplan ", {3}}};
  for (const auto& [query, ids] : cases) {
    QList<int64_t> shown;
    for (const Bookmark& b : visibleBookmarks(bookmarks, QString::fromUtf8(query))) shown.append(b.id);
    EXPECT_EQ(shown, ids) << query;
  }
}

TEST_F(MeetingsPaneTest, TheNoteFieldGrowsFromThreeToSixLinesAndReturnSavesEveryLine) {
  library.addMeeting("A", "Alpha");
  library.addBookmark(bookmarkRow(7, "We ship on Friday", "Ann", "Alpha", "", 83500));
  core.handlers().library_update_bookmark_note = [](int64_t, const std::string&) { return CoreResult{"", true}; };
  open();
  model().list().setFilter(LibraryFilter::allBookmarks());
  settle();
  BookmarksPane* bookmarks = pane()->bookmarks();
  bookmarks->menu(model().list().bookmarks().first())->actions().at(2)->trigger();
  TextSheet* sheet = bookmarks->noteSheet();
  ASSERT_NE(sheet, nullptr);
  GrowingTextEdit* field = sheet->lines();
  ASSERT_NE(field, nullptr);
  const int lineHeight = field->fontMetrics().lineSpacing();
  const int empty = field->height();
  QTest::keyClicks(field, QStringLiteral("one"));
  EXPECT_EQ(field->height(), empty) << "three lines from the start";
  for (int line = 2; line <= 6; ++line) {
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, QStringLiteral("line"));
  }
  EXPECT_EQ(field->height(), empty + 3 * lineHeight) << "six lines";
  QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(field, QStringLiteral("seven"));
  EXPECT_EQ(field->height(), empty + 3 * lineHeight) << "no taller than six lines";

  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_FALSE(sheet->isVisible());
  ASSERT_EQ(core.callCount("library_update_bookmark_note"), 1U);
  EXPECT_EQ(model().list().bookmarks().first().note.count(QLatin1Char('\n')), 6);
}

TEST_F(MeetingsPaneTest, BookmarksPaneCountsSortsAnnotatesAndOpens) {
  library.addMeeting("A", "Alpha");
  library.addBookmark(bookmarkRow(7, "We ship on Friday", "Ann", "Alpha", "", 83500));
  open();
  model().list().setFilter(LibraryFilter::allBookmarks());
  settle();
  BookmarksPane* bookmarks = pane()->bookmarks();
  ASSERT_NE(bookmarks, nullptr);
  EXPECT_EQ(bookmarks->countLabel()->text(), QStringLiteral("1 bookmark"));

  const size_t loads = core.callCount("library_list_bookmarks");
  bookmarks->sortPicker()->setCurrentIndex(1);
  Q_EMIT bookmarks->sortPicker()->activated(1);
  EXPECT_EQ(model().list().bookmarkSort(), BookmarkSort::meetingDate);
  EXPECT_EQ(core.callCount("library_list_bookmarks"), loads + 1);
  Q_EMIT bookmarks->sortPicker()->activated(1);
  EXPECT_EQ(core.callCount("library_list_bookmarks"), loads + 1);

  const Bookmark bookmark = model().list().bookmarks().first();
  auto menu = bookmarks->menu(bookmark);
  EXPECT_EQ(menu->actions().at(2)->text(), QStringLiteral("Add note…"));
  std::unique_ptr<QMimeData> drag(bookmarks->bookmarks()->mimeData({bookmarks->bookmarks()->index(0)}));
  EXPECT_EQ(drag->text(), QStringLiteral("7"));

  bookmarks->choose(7);
  EXPECT_EQ(model().list().selectedMeetingID(), QStringLiteral("A"));
  EXPECT_EQ(model().selected().pendingSeekMs(), 83500);

  model().search().setSearchQuery(QStringLiteral("nothing like it"));
  settle();
  EXPECT_EQ(bookmarks->countLabel()->text(), QStringLiteral("0 bookmarks"));
  EXPECT_EQ(bookmarks->emptyState()->description()->text(), QStringLiteral("No bookmarks match your search."));
  model().search().setSearchQuery(QString());
  library.bookmarks.clear();
  model().list().refreshBookmarks();
  EXPECT_EQ(bookmarks->emptyState()->description()->text(),
            QStringLiteral("Select a phrase in a transcript and choose Bookmark."));
}

}  // namespace
}  // namespace minutari::app::test
