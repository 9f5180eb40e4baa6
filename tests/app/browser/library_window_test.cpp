#include "app/browser/LibraryContainer.h"
#include "app/browser/MeetingActions.h"
#include "app/browser/UndoBar.h"
#include "app/browser/LibrarySidebar.h"
#include "app/browser/MeetingsPane.h"
#include "app/browser/SidebarModel.h"
#include "app/detail/LibraryDetailView.h"
#include "app/detail/MeetingHeader.h"
#include "app/detail/SummaryPanel.h"
#include "app/detail/TagsPanel.h"
#include "app/detail/TitleRow.h"
#include "app/shell/RegenerateButton.h"
#include "app/browser/LibraryToolbar.h"
#include "app/bridge/CoreValues.h"
#include "app/shell/ActivationPolicy.h"
#include "app/support/ScreenFit.h"
#include "app/support/UserDefaults.h"
#include "app/support/WindowsOnScreen.h"
#include "tests/app/testing/BrowserFixture.h"
#include "tests/app/testing/FocusOrder.h"

#include <QDialog>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QWindow>

#include <map>
#include <tuple>

namespace minutari::app::test {
namespace {

using namespace std::chrono_literals;

class LibraryWindowTest : public BrowserTest {};

TEST(ScreenFit, AFrameIsShrunkAndMovedTheLeastIntoTheAvailableArea) {
  const QRect laptop(0, 32, 1280, 768);  // 1280×800 under a 32-pixel top panel
  const std::tuple<const char*, QRect, QRect> cases[] = {
      {"inside stays", QRect(100, 100, 900, 600), QRect(100, 100, 900, 600)},
      {"too wide, centred", QRect(-59, -18, 1400, 900), QRect(0, 32, 1280, 768)},
      {"off the right", QRect(1000, 100, 900, 600), QRect(380, 100, 900, 600)},
      {"under the panel", QRect(100, 0, 900, 600), QRect(100, 32, 900, 600)},
      {"off the bottom left", QRect(-300, 700, 900, 600), QRect(0, 200, 900, 600)},
  };
  for (const auto& [name, frame, fitted] : cases) EXPECT_EQ(fittedFrame(frame, laptop), fitted) << name;
  EXPECT_EQ(centredFrame(QSize(1400, 900), laptop), laptop);
  EXPECT_EQ(centredFrame(QSize(400, 300), laptop), QRect(440, 266, 400, 300));
  EXPECT_EQ(fittedFrame(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10)) << "no screen";
}

TEST_F(LibraryWindowTest, SavedFrameIsRestoredAtTheFirstShowOnlyWhenUsableAndAlwaysOnTheScreen) {
  // As the application does from its start: its frame, title bar included, goes within the screen.
  keepShownWindowsOnScreen();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    QVariant saved;
    QSize expected;
  };
  const Case cases[] = {
      {"none", QVariant(), QSize(1400, 900)},
      {"corrupt", QVariant(QStringLiteral("@Rect(garbage")), QSize(1400, 900)},
      {"too small", QVariant(QRect(10, 20, 800, 500)), QSize(1400, 900)},
      {"narrow", QVariant(QRect(10, 20, 800, 700)), QSize(1400, 900)},
      {"usable", QVariant(QRect(30, 40, 1000, 700)), QSize(1000, 700)},
  };
  for (const Case& c : cases) {
    defaults->remove(QStringLiteral("MinutariLibrary"));
    if (c.saved.isValid()) defaults->setValue(QStringLiteral("MinutariLibrary"), c.saved);
    makeWindow();
    EXPECT_FALSE(controller->model().list().windowActive()) << c.name;
    controller->showLibrary();
    const QMargins frame = controller->window()->windowHandle()->frameMargins();
    EXPECT_EQ(controller->window()->size(), c.expected.boundedTo(available.marginsRemoved(frame).size())) << c.name;
    EXPECT_TRUE(available.contains(controller->window()->frameGeometry())) << c.name;
    EXPECT_TRUE(controller->model().list().windowActive()) << c.name;
    controller.reset();
  }
}

TEST_F(LibraryWindowTest, SecondShowKeepsTheFrameAndTheFrameIsSavedForTheNextRun) {
  makeWindow();
  controller->showLibrary();
  controller->window()->setGeometry(50, 60, 1100, 800);
  settle();
  controller->showLibrary();
  EXPECT_EQ(controller->window()->size(), QSize(1100, 800));
  EXPECT_EQ(UserDefaults(dir.filePath(QStringLiteral("defaults.ini"))).value(QStringLiteral("MinutariLibrary")).toRect().size(),
            QSize(1100, 800));
}

TEST_F(LibraryWindowTest, ClosingFallsBackToTheTrayUnlessAnotherTitledWindowIsOpen) {
  for (const bool another : {false, true}) {
    makeWindow();
    controller->showLibrary();
    EXPECT_EQ(ActivationPolicy::instance().current(), ActivationPolicy::Kind::regular);
    QDialog settings;
    if (another) settings.show();
    controller->window()->close();
    EXPECT_FALSE(controller->model().list().windowActive());
    settle();
    EXPECT_EQ(ActivationPolicy::instance().current(),
              another ? ActivationPolicy::Kind::regular : ActivationPolicy::Kind::accessory)
        << another;
    controller.reset();
  }
}

// The strips among the container's widgets (the strip's class has no meta-object of its own).
qsizetype strips(const LibraryContainer& container) {
  return std::ranges::count_if(container.findChildren<QWidget*>(),
                               [](QWidget* widget) { return dynamic_cast<RecordingActivityStrip*>(widget) != nullptr; });
}

TEST_F(LibraryWindowTest, OneStripWhileOpenAndMinimumPanesAtTheMinimumWidth) {
  makeWindow();
  controller->showLibrary();
  controller->showLibrary();
  EXPECT_EQ(strips(*controller->container()), 1);
  controller->window()->resize(900, 600);
  if (controller->container()->sidebar()->isHidden()) controller->container()->toggleSidebar();
  settle();
  EXPECT_EQ(controller->window()->width(), 900);
  const QList<int> sizes = controller->container()->split()->sizes();
  ASSERT_EQ(sizes.size(), 3);
  EXPECT_GE(sizes[0], LibraryContainer::sidebarMinimum);
  EXPECT_GE(sizes[1], LibraryContainer::listMinimum);
  EXPECT_GE(sizes[2], LibraryContainer::detailMinimum);
  controller->window()->close();
  EXPECT_EQ(strips(*controller->container()), 0);
  controller->showLibrary();
  EXPECT_EQ(strips(*controller->container()), 1);
}

TEST_F(LibraryWindowTest, OnAScreenTooNarrowForTheThreePanesTheFirstOpeningFoldsTheSidebar) {
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LT(available.width(), LibraryContainer::sidebarMinimum + LibraryContainer::listMinimum +
                                   LibraryContainer::detailMinimum)
      << "the test screen is a narrow one";
  makeWindow();
  controller->showLibrary();
  settle();
  const LibraryContainer& container = *controller->container();
  EXPECT_TRUE(container.sidebar()->isHidden());
  const QRect detail(container.detail()->mapTo(controller->window(), QPoint()), container.detail()->size());
  EXPECT_TRUE(controller->window()->rect().contains(detail)) << "the detail is whole, not cut at the window's edge";
  EXPECT_GE(container.middle()->width(), LibraryContainer::listMinimum);
  EXPECT_GE(container.detail()->width(), LibraryContainer::detailMinimum);

  QTest::mouseClick(controller->toolbar()->findChild<QToolButton*>(QStringLiteral("toggleSidebar")), Qt::LeftButton);
  EXPECT_TRUE(container.sidebar()->isVisible()) << "the toolbar's button brings the sidebar back";
}

TEST_F(LibraryWindowTest, SearchFieldAndQueryFollowEachOther) {
  makeWindow();
  controller->showLibrary();
  LibraryModel& model = controller->model();
  QLineEdit* field = controller->toolbar()->searchField();
  QTest::keyClicks(field, QStringLiteral("plan"));
  EXPECT_EQ(model.search().searchQuery(), QStringLiteral("plan"));

  field->setCursorPosition(2);
  model.search().setSearchQuery(QStringLiteral("plan"));
  EXPECT_EQ(field->cursorPosition(), 2);
  model.search().setSearchQuery(QStringLiteral("budget"));
  EXPECT_EQ(field->text(), QStringLiteral("budget"));

  // The clear button runs the model's clearing, which also drops the scroll target.
  model.search().setPendingScrollSegmentID(7);
  auto* clearAction = field->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
  ASSERT_NE(clearAction, nullptr);
  QToolButton* clear = nullptr;
  for (QToolButton* button : field->findChildren<QToolButton*>()) {
    if (button->defaultAction() == clearAction) clear = button;
  }
  ASSERT_NE(clear, nullptr);
  clear->click();
  EXPECT_EQ(model.search().searchQuery(), QString());
  EXPECT_EQ(model.search().pendingScrollSegmentID(), std::nullopt);
}

// The sidebar keeps its row chosen while a search shows; beside the field the window says what is searched.
TEST_F(LibraryWindowTest, BesideTheSearchFieldTheWindowSaysWhatTheSearchCovers) {
  library.addMeeting("A", "Alpha");
  library.addFolder(4, "Clients");
  library.bookmarkFolders.push_back({9, "Ideas, \"raw\" & later", 0});
  open();
  LibraryModel& model = controller->model();
  LibraryToolbar* toolbar = controller->toolbar();
  QLineEdit* field = toolbar->searchField();
  const auto scope = [&] {
    return toolbar->searchScope()->isVisibleTo(toolbar) ? toolbar->searchScope()->accessibleDescription() : QString();
  };
  const auto offersAllMeetings = [&] { return toolbar->searchAllMeetings()->isVisibleTo(toolbar); };

  QTest::keyClicks(field, QStringLiteral("plan"));
  settle();
  EXPECT_EQ(scope(), QString()) << "all meetings, as the sidebar says";
  EXPECT_FALSE(offersAllMeetings());

  model.list().setFilter(LibraryFilter::folder(4));
  settle();
  EXPECT_EQ(scope(), QStringLiteral("Searching all meetings"));
  EXPECT_EQ(field->accessibleDescription(), scope());
  EXPECT_FALSE(offersAllMeetings());

  model.list().setFilter(LibraryFilter::bookmarkFolder(9));
  settle();
  EXPECT_EQ(scope(), QStringLiteral("Searching bookmarks in “Ideas, \"raw\" & later”"));
  ASSERT_TRUE(offersAllMeetings());
  model.list().setFilter(LibraryFilter::unfiledBookmarks());
  settle();
  EXPECT_EQ(scope(), QStringLiteral("Searching unfiled bookmarks"));

  const size_t searches = core.callCount("library_search");
  QTest::mouseClick(toolbar->searchAllMeetings(), Qt::LeftButton);
  settle();
  EXPECT_EQ(model.list().filter(), LibraryFilter::all());
  EXPECT_EQ(core.callCount("library_search"), searches + 1) << "the same text searched in all meetings";
  EXPECT_EQ(field->text(), QStringLiteral("plan"));
  EXPECT_EQ(scope(), QString());
  EXPECT_FALSE(offersAllMeetings());

  // An empty field says nothing under any filter.
  model.list().setFilter(LibraryFilter::bookmarkFolder(9));
  field->clear();
  model.search().clearSearch();
  settle();
  EXPECT_EQ(scope(), QString());
  EXPECT_FALSE(offersAllMeetings());
  EXPECT_EQ(field->accessibleDescription(), QString());
}

TEST_F(LibraryWindowTest, ViewMenuOffersClearingOnlyWithFailedMeetings) {
  for (const int64_t failed : {int64_t{0}, int64_t{3}}) {
    core.handlers().library_failed_count = [failed] { return failed; };
    makeWindow();
    controller->showLibrary();
    QMenu* menu = controller->toolbar()->viewMenu();
    Q_EMIT menu->aboutToShow();
    QStringList entries;
    for (const QAction* action : menu->actions()) entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    const QStringList expected = failed == 0 ? QStringList{QStringLiteral("Show all statuses")}
                                             : QStringList{QStringLiteral("Show all statuses"), QStringLiteral("-"),
                                                           QStringLiteral("Clear 3 failed")};
    EXPECT_EQ(entries, expected);
    menu->actions().first()->trigger();
    EXPECT_TRUE(controller->model().list().showAllStatuses());
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(menu->actions().first()->isChecked());
    controller.reset();
  }
}

// A library that cannot be written, known since it was opened: each deletion and rename, whatever starts it, is
// refused at once with the reason. Nothing leaves a list or offers an undo first, and the core is never asked.
TEST_F(LibraryWindowTest, AnUnwritableLibraryRefusesEachDeletionAndRenameAtOnceWithTheReason) {
  library.addFolder(1, "Plans");
  library.addMeeting("A", "Alpha", 1);
  library.addMeeting("F", "Broken", 0, "failed");
  library.bookmarkFolders.push_back({7, "Quotes", 0});
  library.addBookmark({1, "A", 1, 1000, -1, -1, "Ann", "first words", "", 7, 1, "Alpha"});
  const std::string reason = "The library in /data/Minutari cannot be written: Read-only file system";
  core.handlers().library_unavailable_reason = [&] { return reason; };
  open();
  recording->checkLibraryAccess();
  model().selectMeeting(QStringLiteral("A"));
  settle();
  dialogs->removalAnswer = true;
  LibrarySidebar* sidebar = controller->container()->sidebar();
  MeetingActions& actions = *controller->container()->meetingActions();
  const Folder plans = model().catalog().allFolders().first();
  const BookmarkFolder quotes = model().catalog().allBookmarkFolders().first();
  const Meeting alpha = *model().meeting(QStringLiteral("A"));
  model().list().setFilter(LibraryFilter::allBookmarks());
  settle();
  const Bookmark bookmark = model().list().bookmarks().first();
  model().list().setFilter(LibraryFilter::all());
  settle();
  struct Case {
    const char* whatFailed;
    const char* coreCall;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"The folder “Plans” was not deleted", "library_delete_folder",
       [&] { sidebar->folderMenu(plans)->actions().last()->trigger(); }},
      {"The folder “Quotes” was not deleted", "library_delete_bookmark_folder",
       [&] { sidebar->bookmarkFolderMenu(quotes)->actions().last()->trigger(); }},
      {"“Alpha” was not deleted", "library_delete_meeting", [&] { actions.menu(alpha)->actions().last()->trigger(); }},
      {"The bookmark was not deleted", "library_delete_bookmark",
       [&] { model().deleteBookmark(bookmark); }},
      {"The tag “budget” was not removed", "library_remove_tag",
       [&] { model().removeTag({.id = 3, .name = QStringLiteral("budget")}); }},
      {"The failed meetings were not deleted", "library_delete_failed_meetings", [&] { model().deleteFailedMeetings(); }},
      {"The folder “Plans” was not renamed", "library_rename_folder",
       [&] { sidebar->folderMenu(plans)->actions().first()->trigger(); }},
      {"The folder “Quotes” was not renamed", "library_rename_bookmark_folder",
       [&] { sidebar->bookmarkFolderMenu(quotes)->actions().first()->trigger(); }},
      {"“Alpha” was not renamed", "library_rename_meeting", [&] { actions.menu(alpha)->actions().first()->trigger(); }},
      {"“Alpha” was not renamed", "library_rename_meeting",
       [&] { model().renameMeeting(QStringLiteral("A"), QStringLiteral("Beta")); }},
      {"The speaker “Ann” was not renamed", "library_rename_speaker",
       [&] { model().renameSpeaker(QStringLiteral("A"), QStringLiteral("Ann"), QStringLiteral("Anna")); }},
  };
  UndoBar* bar = controller->container()->undoBar();
  for (const Case& c : cases) {
    dialogs->alerts.clear();
    c.edit();
    const QString whatFailed = QString::fromUtf8(c.whatFailed);
    EXPECT_TRUE(bar->isHidden()) << c.whatFailed;
    EXPECT_EQ(sidebar->sheet(), nullptr) << c.whatFailed << ": no sheet to type into";
    EXPECT_EQ(actions.renameSheet(), nullptr) << c.whatFailed << ": no sheet to type into";
    // A deletion may have asked first, as in a library that can be written.
    ASSERT_FALSE(dialogs->alerts.empty()) << c.whatFailed;
    EXPECT_EQ(dialogs->alerts.back().kind, QStringLiteral("warning")) << c.whatFailed;
    EXPECT_EQ(dialogs->alerts.back().title, whatFailed);
    EXPECT_EQ(dialogs->alerts.back().text, whatFailed + QStringLiteral(": ") + QString::fromStdString(reason));
    EXPECT_EQ(std::ranges::count(dialogs->alerts, QStringLiteral("warning"), &Alert::kind), 1) << c.whatFailed;
    settle();
    controller->removal().commit();
    EXPECT_EQ(core.callCount(c.coreCall), 0U) << c.whatFailed;
  }
  EXPECT_EQ(model().catalog().allFolders().size(), 1);
  EXPECT_EQ(model().catalog().allBookmarkFolders().size(), 1);
  EXPECT_TRUE(model().meeting(QStringLiteral("A")).has_value());
}

// The worker's stage, its meeting and its last error, as the transcription poll reads them.
// A library that cannot be written: the detail of the meeting still shown offers none of its edits and says why
// on each, and the sidebar counts nothing the meetings pane does not show. Writable again, all comes back.
TEST_F(LibraryWindowTest, AnUnwritableLibraryOffersNoEditsAndCountsNothing) {
  library.addMeeting("A", "Alpha");
  open();
  model().selectMeeting(QStringLiteral("A"));
  settle();
  // A folder's name may hold what reads as markup; the reason shows as written.
  std::string reason = "The library in /data/<b>Minutari</b> cannot be written";
  core.handlers().library_unavailable_reason = [&] { return reason; };
  recording->checkLibraryAccess();
  settle();
  LibraryDetailView* detail = controller->container()->detail();
  const auto* summary = detail->findChild<SummaryPanel*>();
  ASSERT_NE(summary, nullptr);
  LibrarySidebar* sidebar = controller->container()->sidebar();
  const std::vector<QWidget*> edits{detail->header()->titleRow()->editButton(), detail->findChild<TagsPanel*>(),
                                    summary->generateButton(), sidebar->newFolderButton(),
                                    sidebar->newBookmarkFolderButton()};
  SidebarModel* rows = controller->container()->sidebar()->rows();
  const auto allCount = [&] {
    return rows->indexOf(LibraryFilter::all()).data(SidebarModel::countRole).toLongLong();
  };
  for (QWidget* edit : edits) {
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->isEnabled()) << edit->metaObject()->className();
    QTextDocument tip;
    tip.setHtml(edit->toolTip());
    EXPECT_EQ(tip.toPlainText(), QString::fromStdString(reason)) << edit->metaObject()->className();
  }
  EXPECT_EQ(allCount(), 0);

  reason.clear();
  recording->checkLibraryAccess();
  settle();
  for (QWidget* edit : edits) EXPECT_TRUE(edit->isEnabled()) << edit->metaObject()->className();
  EXPECT_EQ(detail->header()->titleRow()->editButton()->toolTip(), QStringLiteral("Edit title"));
  EXPECT_EQ(sidebar->newFolderButton()->toolTip(), QStringLiteral("New folder"));
  EXPECT_EQ(allCount(), 1);
}

// Tab goes through a meeting's detail as it stands: the header, the panels set from outside, the transcript,
// then the player below them.
TEST_F(LibraryWindowTest, TabWalksTheDetailInReadingOrder) {
  library.addMeeting("A", "Alpha");
  open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
  model().selectMeeting(QStringLiteral("A"));
  settle();
  EXPECT_EQ(test::readingOrderBreaks(*controller->container()->detail(), *controller->container()->sidebar(), 4),
            QStringList());
}

class RecordingReactionsTest : public BrowserTest {
 protected:
  RecordingReactionsTest() {
    core.handlers().transcribe_stage = [this] { return stage; };
    core.handlers().transcribe_current_meeting = [this] { return worker; };
    core.handlers().transcribe_last_error = [this] { return error; };
    library.addMeeting("A", "Alpha");
    library.addMeeting("B", "Beta");
    makeWindow();
    controller->showLibrary();
    settle();
  }

  void publishStage(uint8_t next) {
    stage = next;
    if (!recording->processing().isTranscribePolling()) recording->processing().startTranscribePolling();
    clock->fire(500ms);
    settle();
  }

  size_t listings() const { return core.callCount("library_list_meetings"); }

  uint8_t stage = 0;
  std::optional<std::string> worker;
  std::string error;
};

TEST_F(RecordingReactionsTest, EndOfARunReloadsOnceForRepeatedDone) {
  const size_t before = listings();
  publishStage(7);
  EXPECT_EQ(listings(), before + 1);
  publishStage(7);
  EXPECT_EQ(listings(), before + 1);
  publishStage(2);
  publishStage(7);
  EXPECT_EQ(listings(), before + 2);
}

TEST_F(RecordingReactionsTest, AnEndedRunReloadsTheOpenMeetingsActionPointsAlsoUnderABookmarkFilter) {
  LibraryModel& model = controller->model();
  model.selectMeeting(QStringLiteral("A"));
  model.list().setFilter(LibraryFilter::allBookmarks());
  settle();
  ASSERT_EQ(model.list().selectedMeetingID(), QStringLiteral("A"));
  ASSERT_TRUE(model.selected().selectedMeetingActionPoints().isEmpty());
  core.handlers().library_list_action_points = [](const std::string& id) {
    return std::vector<ActionPointFfi>{{1, id, "Send the notes", "", false, ""}};
  };
  publishStage(7);
  ASSERT_EQ(model.selected().selectedMeetingActionPoints().size(), 1);
  EXPECT_EQ(model.selected().selectedMeetingActionPoints().first().text, QStringLiteral("Send the notes"));
}

// A summary renames its meeting and the meeting's files: its end lists the meetings again though the worker
// showed `done` before it and after it, with nothing between that a poll saw.
TEST_F(RecordingReactionsTest, AJobThatEndsUnseenBetweenTwoDonesListsTheMeetingsAgain) {
  worker = "A";
  publishStage(7);
  const size_t before = listings();
  worker = "B";
  publishStage(7);
  EXPECT_EQ(listings(), before + 1);
}

// The open meeting's Summary box shows the failure the core kept for it; another meeting's failure leaves it be.
TEST_F(RecordingReactionsTest, FailureShowsTheErrorOnlyForTheFailedMeeting) {
  std::map<std::string, std::string> kept;
  core.handlers().library_follow_up_failure = [&kept](const std::string& id, const std::string& operation) {
    const auto found = kept.find(id);
    return operation == "summary" && found != kept.end() ? found->second : std::string();
  };
  LibraryModel& model = controller->model();
  model.selectMeeting(QStringLiteral("A"));
  settle();
  struct Case {
    const char* worker;
    const char* error;
    const char* shown;
  };
  const Case cases[] = {{"B", "decoder broke", ""},
                        {"A", "decoder broke", "Summary failed: decoder broke"},
                        {"B", "timed out", "Summary failed: decoder broke"}};
  for (const Case& c : cases) {
    worker = c.worker;
    error = c.error;
    kept[c.worker] = std::string("Summary failed: ") + c.error;
    const size_t before = listings();
    publishStage(8);
    EXPECT_EQ(listings(), before + 1) << c.worker << c.error;
    EXPECT_EQ(model.selected().lastSummaryError(), QString::fromUtf8(c.shown)) << c.worker << c.error;
    publishStage(0);
  }
}

}  // namespace
}  // namespace minutari::app::test
