#include "app/browser/EmptyState.h"
#include "app/browser/LibraryContainer.h"
#include "app/browser/LibrarySidebar.h"
#include "app/browser/MeetingsList.h"
#include "app/browser/MeetingsPane.h"
#include "app/browser/SidebarModel.h"
#include "app/browser/TextSheet.h"
#include "app/browser/UndoBar.h"
#include "tests/app/testing/BrowserFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace minutari::app::test {
namespace {

using Section = SidebarModel::Section;

class LibrarySidebarTest : public BrowserTest {
 protected:
  LibrarySidebar* sidebar() { return controller->container()->sidebar(); }
  SidebarModel* rows() { return sidebar()->rows(); }

  // Each section's rows as "title count", with the folder depth as leading dots.
  QStringList section(Section which) {
    QStringList texts;
    const QModelIndex parent = rows()->sectionIndex(which);
    for (int r = 0; r < rows()->rowCount(parent); ++r) {
      const QModelIndex row = rows()->index(r, 0, parent);
      const int depth = row.data(SidebarModel::depthRole).toInt() / SidebarModel::folderIndent;
      QString text = QString(depth, QLatin1Char('.')) + row.data().toString();
      if (const int64_t count = row.data(SidebarModel::countRole).toLongLong(); count > 0) {
        text += QStringLiteral(" %1").arg(count);
      }
      texts.append(text);
    }
    return texts;
  }
  QModelIndex rowOf(const LibraryFilter& filter) { return rows()->indexOf(filter); }
  bool dropOn(const LibraryFilter& target, const QString& text) {
    QMimeData data;
    data.setText(text);
    return rows()->dropMimeData(&data, Qt::CopyAction, -1, 0, rowOf(target));
  }
};

TEST_F(LibrarySidebarTest, EmptyLibraryShowsTheFixedRowsWithoutBadges) {
  open();
  EXPECT_EQ(section(Section::browse), (QStringList{QStringLiteral("All meetings"), QStringLiteral("Unfiled")}));
  EXPECT_TRUE(section(Section::folders).isEmpty());
  EXPECT_EQ(section(Section::tags), QStringList{QStringLiteral("No tags yet")});
  EXPECT_EQ(section(Section::speakers), QStringList{QStringLiteral("No speakers yet")});
  EXPECT_EQ(section(Section::bookmarks), (QStringList{QStringLiteral("All bookmarks"), QStringLiteral("Unfiled")}));
}

TEST_F(LibrarySidebarTest, CountsAndTheFolderTreeWithRolledUpBadges) {
  library.addFolder(1, "A");
  library.addFolder(2, "B", 1);
  library.addFolder(3, "Solo");
  library.addMeeting("m1", "One", 2);
  library.addMeeting("m2", "Two");
  open();
  EXPECT_EQ(section(Section::browse), (QStringList{QStringLiteral("All meetings 2"), QStringLiteral("Unfiled 1")}));
  EXPECT_EQ(section(Section::folders), (QStringList{QStringLiteral("A 1"), QStringLiteral("Solo")}));
  EXPECT_EQ(rowOf(LibraryFilter::folder(1)).data(SidebarModel::chevronRole).toInt(), 1);
  EXPECT_EQ(rowOf(LibraryFilter::folder(3)).data(SidebarModel::chevronRole).toInt(), 0);
  rows()->toggleExpand(1);
  EXPECT_EQ(section(Section::folders), (QStringList{QStringLiteral("A 1"), QStringLiteral(".B 1"), QStringLiteral("Solo")}));
  EXPECT_EQ(rowOf(LibraryFilter::folder(1)).data(SidebarModel::chevronRole).toInt(), 2);
}

TEST_F(LibrarySidebarTest, SelectionAndFilterFollowEachOther) {
  library.addFolder(1, "A");
  open();
  sidebar()->selectionModel()->setCurrentIndex(rowOf(LibraryFilter::unfiled()), QItemSelectionModel::ClearAndSelect);
  EXPECT_EQ(model().list().filter(), LibraryFilter::unfiled());
  sidebar()->selectionModel()->clearSelection();
  EXPECT_EQ(model().list().filter(), LibraryFilter::unfiled());
  EXPECT_EQ(sidebar()->selectionModel()->selectedIndexes(), QModelIndexList{rowOf(LibraryFilter::unfiled())});
  model().list().setFilter(LibraryFilter::folder(1));
  EXPECT_EQ(sidebar()->selectionModel()->selectedIndexes(), QModelIndexList{rowOf(LibraryFilter::folder(1))});
  // A folder deleted with its parent gives way to all meetings.
  library.addFolder(2, "B", 1);
  model().catalog().refreshAllFolders();
  model().list().setFilter(LibraryFilter::folder(2));
  model().deleteFolder(model().catalog().allFolders().first());
  settle();
  EXPECT_EQ(model().list().filter(), LibraryFilter::all());
  EXPECT_EQ(sidebar()->selectionModel()->selectedIndexes(), QModelIndexList{rowOf(LibraryFilter::all())});
}

// Chooses `row` as assistive technology does: with the toggle action of the row's accessible cell.
bool chooseAsAScreenReader(QTreeView& tree, const QModelIndex& row) {
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&tree);
  const QRect place(tree.viewport()->mapToGlobal(tree.visualRect(row).topLeft()), tree.visualRect(row).size());
  for (int i = 0; access != nullptr && i < access->childCount(); ++i) {
    QAccessibleInterface* cell = access->child(i);
    if (cell == nullptr || cell->rect() != place || cell->actionInterface() == nullptr) continue;
    cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    return true;
  }
  return false;
}

// Whichever way a row is chosen while a search shows, the pane switches to it. A meetings row ends the
// search, whose results would list the whole library whatever the row; a bookmarks row keeps its text,
// which narrows the bookmarks.
TEST_F(LibrarySidebarTest, ARowChosenDuringASearchSwitchesThePane) {
  library.addMeeting("m1", "One");
  open();
  MeetingsPane* pane = controller->container()->middle();
  const auto search = [&] {
    model().search().setSearchQuery(QStringLiteral("plan"));
    settle();
    ASSERT_EQ(pane->currentWidget(), pane->noMatches());
  };
  search();

  ASSERT_TRUE(chooseAsAScreenReader(*sidebar(), rowOf(LibraryFilter::unfiledBookmarks())));
  settle();
  EXPECT_EQ(model().list().filter(), LibraryFilter::unfiledBookmarks());
  ASSERT_NE(pane->bookmarks(), nullptr);
  EXPECT_EQ(pane->currentWidget(), pane->bookmarks());
  EXPECT_EQ(model().search().searchQuery(), QStringLiteral("plan"));

  ASSERT_TRUE(chooseAsAScreenReader(*sidebar(), rowOf(LibraryFilter::unfiled())));
  settle();
  EXPECT_EQ(model().list().filter(), LibraryFilter::unfiled());
  EXPECT_EQ(model().search().searchQuery(), QString());
  EXPECT_EQ(pane->currentWidget(), pane->meetingsList());

  // A click on the row already chosen.
  search();
  const QModelIndex unfiled = rowOf(LibraryFilter::unfiled());
  QTest::mouseClick(sidebar()->viewport(), Qt::LeftButton, {}, sidebar()->visualRect(unfiled).center());
  settle();
  EXPECT_EQ(model().search().searchQuery(), QString());
  EXPECT_EQ(pane->currentWidget(), pane->meetingsList());
}

TEST_F(LibrarySidebarTest, SectionAndFolderExpansionOutlastTheWindow) {
  library.addFolder(1, "A");
  library.addFolder(2, "B", 1);
  open();
  EXPECT_TRUE(sidebar()->isExpanded(rows()->sectionIndex(Section::tags)));
  rows()->setSectionExpanded(Section::tags, false);
  rows()->toggleExpand(1);
  controller.reset();
  open();
  EXPECT_FALSE(sidebar()->isExpanded(rows()->sectionIndex(Section::tags)));
  EXPECT_TRUE(sidebar()->isExpanded(rows()->sectionIndex(Section::folders)));
  EXPECT_TRUE(sidebar()->isExpanded(rows()->sectionIndex(Section::speakers)));
  EXPECT_EQ(rows()->expandedFolders(), QSet<int64_t>{1});
  EXPECT_EQ(section(Section::folders).size(), 2);
}

TEST_F(LibrarySidebarTest, FolderDrops) {
  library.addFolder(1, "A");
  library.addFolder(2, "B", 1);
  library.addMeeting("m1", "One");
  library.addMeeting("m2", "Two");
  library.addMeeting("m3", "Three");
  open();
  // A onto its own child: refused by the core, but B is expanded and the drop refused.
  EXPECT_FALSE(dropOn(LibraryFilter::folder(1), QStringLiteral("folder:1")));
  EXPECT_TRUE(rows()->expandedFolders().contains(1));
  EXPECT_FALSE(dropOn(LibraryFilter::folder(2), QStringLiteral("folder:1")));
  EXPECT_TRUE(rows()->expandedFolders().contains(2));
  EXPECT_EQ(library.folders[0].parent_id, 0);
  // B onto the Browse "Unfiled" row: nothing.
  EXPECT_FALSE(dropOn(LibraryFilter::unfiled(), QStringLiteral("folder:2")));
  EXPECT_TRUE(library.meetingMoves.empty());

  const size_t listings = core.callCount("library_list_meetings");
  EXPECT_TRUE(dropOn(LibraryFilter::folder(2), QStringLiteral("m1\nm2\nm3")));
  EXPECT_EQ(library.filed["m2"], 2);
  EXPECT_EQ(core.callCount("library_list_meetings"), listings + 3);

  library.meetingMoves.clear();
  EXPECT_FALSE(dropOn(LibraryFilter::folder(1), QStringLiteral("folder:abc")));
  EXPECT_FALSE(dropOn(LibraryFilter::folder(1), QStringLiteral("17")));
  EXPECT_EQ(library.meetingMoves,
            (std::vector<std::pair<std::string, int64_t>>{{"folder:abc", 1}, {"17", 1}}));
  EXPECT_TRUE(dropOn(LibraryFilter::unfiled(), QStringLiteral("m1")));
  EXPECT_EQ(library.filed["m1"], 0);
  // Folder 3 is unknown: skipped.
  EXPECT_FALSE(dropOn(LibraryFilter::folder(1), QStringLiteral("folder:3")));
}

TEST_F(LibrarySidebarTest, BookmarkDropsTakeOnlyBookmarkIDs) {
  library.bookmarkFolders.push_back({5, "Quotes", 0});
  open();
  EXPECT_FALSE(dropOn(LibraryFilter::bookmarkFolder(5), QStringLiteral("m1")));
  EXPECT_FALSE(dropOn(LibraryFilter::unfiledBookmarks(), QStringLiteral("folder:1")));
  EXPECT_TRUE(library.bookmarkMoves.empty());
  EXPECT_TRUE(dropOn(LibraryFilter::bookmarkFolder(5), QStringLiteral("42")));
  EXPECT_TRUE(dropOn(LibraryFilter::unfiledBookmarks(), QStringLiteral("42")));
  EXPECT_EQ(library.bookmarkMoves, (std::vector<std::pair<int64_t, int64_t>>{{42, 5}, {42, 0}}));
  EXPECT_FALSE(rows()->flags(rowOf(LibraryFilter::allBookmarks())).testFlag(Qt::ItemIsDropEnabled));
  EXPECT_FALSE(rows()->flags(rowOf(LibraryFilter::bookmarkFolder(5))).testFlag(Qt::ItemIsDragEnabled));
  std::unique_ptr<QMimeData> none(rows()->mimeData({rowOf(LibraryFilter::bookmarkFolder(5))}));
  EXPECT_EQ(none, nullptr);
}

// The keys walk every row a user can choose, whatever section it is in: headers and placeholders are
// passed over, Home and End go to the ends of the whole sidebar, and a collapsed section is stepped over.
TEST_F(LibrarySidebarTest, ArrowsHomeAndEndWalkTheRowsOfEverySection) {
  library.addFolder(1, "A");
  library.addFolder(2, "Z");
  library.bookmarkFolders.push_back({5, "Quotes", 0});
  open();
  const auto press = [&](Qt::Key key) {
    QTest::keyClick(sidebar(), key);
    return model().list().filter();
  };
  const std::vector<LibraryFilter> walk{LibraryFilter::all(),          LibraryFilter::unfiled(),
                                        LibraryFilter::folder(1),      LibraryFilter::folder(2),
                                        LibraryFilter::allBookmarks(), LibraryFilter::unfiledBookmarks(),
                                        LibraryFilter::bookmarkFolder(5)};
  EXPECT_EQ(press(Qt::Key_End), walk.back());
  EXPECT_EQ(press(Qt::Key_Home), walk.front());
  for (std::size_t next = 1; next < walk.size(); ++next) EXPECT_EQ(press(Qt::Key_Down), walk[next]) << next;
  EXPECT_EQ(press(Qt::Key_Down), walk.back()) << "the last row stays chosen";
  for (std::size_t next = walk.size() - 1; next-- > 0;) EXPECT_EQ(press(Qt::Key_Up), walk[next]) << next;

  rows()->setSectionExpanded(Section::folders, false);
  EXPECT_EQ(press(Qt::Key_Down), LibraryFilter::unfiled());
  EXPECT_EQ(press(Qt::Key_Down), LibraryFilter::allBookmarks()) << "the collapsed folders are passed over";
}

// With no folder yet, a keyboard user tabs from the rows to the header's add button, presses it and names the
// folder; a screen reader finds both add buttons by their names.
TEST_F(LibrarySidebarTest, TheAddButtonsAreNamedButtonsThatCreateAFolder) {
  open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
  // The test's small screen folds the sidebar at the first opening.
  if (!sidebar()->isVisible()) controller->container()->toggleSidebar();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar()->isVisible(); }));
  for (const auto& [button, name] : {std::pair{sidebar()->newFolderButton(), QStringLiteral("New folder")},
                                     std::pair{sidebar()->newBookmarkFolderButton(), QStringLiteral("New bookmark folder")}}) {
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->role(), QAccessible::Button) << name.toStdString();
    EXPECT_EQ(access->text(QAccessible::Name), name);
    EXPECT_TRUE(button->isVisible()) << name.toStdString();
    EXPECT_TRUE(sidebar()->viewport()->rect().contains(button->geometry())) << name.toStdString();
  }
  sidebar()->newFolderButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar()->sheet() != nullptr && sidebar()->sheet()->isVisible(); }));
  QTest::keyClicks(sidebar()->sheet()->field(), QStringLiteral("Plans"));
  QTest::keyClick(sidebar()->sheet()->field(), Qt::Key_Return);
  ASSERT_EQ(library.folders.size(), 1U);
  EXPECT_EQ(library.folders.back().name, "Plans");
}

TEST_F(LibrarySidebarTest, DeletingAFolderAsksOnlyWhenItHoldsSomething) {
  library.addFolder(1, "Full");
  library.addFolder(2, "Parent");
  library.addFolder(3, "Child", 2);
  library.addFolder(4, "Empty");
  library.addMeeting("m1", "One", 1);
  open();
  auto deleteFolder = [this](int64_t id) {
    const auto folder = std::ranges::find(model().catalog().allFolders(), id, &Folder::id);
    sidebar()->folderMenu(*folder)->actions().last()->trigger();
    settle();
  };
  dialogs->removalAnswer = false;
  deleteFolder(1);
  deleteFolder(2);
  ASSERT_EQ(dialogs->alerts.size(), 2U);
  EXPECT_EQ(dialogs->alerts[0].title, QStringLiteral("Delete the folder “Full”?"));
  EXPECT_TRUE(dialogs->alerts[0].text.startsWith(QStringLiteral("The meeting in it stays in the library")));
  EXPECT_TRUE(dialogs->alerts[1].text.startsWith(QStringLiteral("Its subfolders are deleted with it")));
  EXPECT_EQ(core.callCount("library_delete_folder"), 0U);

  deleteFolder(4);
  EXPECT_EQ(dialogs->alerts.size(), 2U) << "an empty folder goes without a question";
  dialogs->removalAnswer = true;
  deleteFolder(1);
  controller->removal().commit();
  EXPECT_EQ(core.callCount("library_delete_folder"), 2U);

  library.bookmarkFolders.push_back({7, "Quotes", 0});
  library.bookmarkFolders.push_back({8, "Inner", 7});
  model().catalog().refreshBookmarkFolders();
  dialogs->removalAnswer = false;
  sidebar()->bookmarkFolderMenu(model().catalog().allBookmarkFolders().first())->actions().last()->trigger();
  EXPECT_EQ(dialogs->alerts.back().title, QStringLiteral("Delete the folder “Quotes”?"));
  EXPECT_EQ(core.callCount("library_delete_bookmark_folder"), 0U);
}

// A library that cannot be written: the folder comes back once its undo time is over, and an alert says why;
// the reason of a refused rename, three lines long, shows whole in its sheet.
TEST_F(LibrarySidebarTest, ARefusedRemovalOrRenameSaysWhy) {
  library.addFolder(1, "Plans");
  open();
  const std::string readOnly = "delete folder: attempt to write a readonly database";
  core.handlers().library_delete_folder = [&](int64_t) { return CoreResult{readOnly, false}; };
  dialogs->removalAnswer = true;
  sidebar()->folderMenu(model().catalog().allFolders().first())->actions().last()->trigger();
  settle();
  controller->removal().commit();
  settle();
  ASSERT_FALSE(dialogs->alerts.empty());
  EXPECT_EQ(dialogs->alerts.back().kind, QStringLiteral("warning"));
  EXPECT_EQ(dialogs->alerts.back().title, QStringLiteral("The folder “Plans” was not deleted"));
  EXPECT_TRUE(dialogs->alerts.back().text.contains(QStringLiteral("attempt to write a readonly database")))
      << dialogs->alerts.back().text.toStdString();
  EXPECT_EQ(section(Section::folders), QStringList{QStringLiteral("Plans")});

  const QString reason = QStringLiteral("The folder was not renamed: the library cannot be written, as the disk that "
                                        "holds it is mounted read-only; ask whoever manages it to mount it writable.");
  TextSheet* sheet = nullptr;
  sheet = openTextSheet(sidebar(), {QStringLiteral("Rename folder"), QStringLiteral("Folder name"), QStringLiteral("Save"), 320, 240, true},
                        QStringLiteral("Plans"), [&](const QString&) {
                          sheet->refuse(reason);
                          return false;
                        });
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
  sheet->confirmButton()->click();
  QLabel* refusal = sheet->refusal();
  const int needed = refusal->heightForWidth(refusal->width());
  ASSERT_GE(needed, 3 * refusal->fontMetrics().lineSpacing()) << "the reason takes three lines";
  // The window system applies the sheet's new size in its own time.
  EXPECT_TRUE(QTest::qWaitFor([&] { return refusal->height() >= needed; })) << refusal->height() << " of " << needed;
  EXPECT_LE(refusal->geometry().bottom(), sheet->confirmButton()->geometry().top());
  EXPECT_LE(sheet->confirmButton()->geometry().bottom(), sheet->height());
  sheet->reject();
}

TEST_F(LibrarySidebarTest, ADeletedFolderLeavesWithItsSubfoldersUntilUndoOrItsUndoTimeEnds) {
  library.addFolder(2, "Parent");
  library.addFolder(3, "Child", 2);
  library.addFolder(5, "Other");
  library.addMeeting("m1", "One", 3);
  library.bookmarkFolders.push_back({7, "Quotes", 0});
  library.bookmarkFolders.push_back({8, "Inner", 7});
  open();
  model().catalog().refreshBookmarkFolders();
  model().list().setFilter(LibraryFilter::folder(3));
  settle();
  dialogs->removalAnswer = true;
  UndoBar* bar = controller->container()->undoBar();

  sidebar()->folderMenu(model().catalog().allFolders().first())->actions().last()->trigger();
  settle();
  EXPECT_EQ(section(Section::folders), QStringList{QStringLiteral("Other")});
  EXPECT_TRUE(model().list().filter().as<LibraryFilter::All>()) << "the shown subfolder went with its parent";
  EXPECT_EQ(core.callCount("library_delete_folder"), 0U);
  QTest::mouseClick(bar->undoButton(), Qt::LeftButton);
  settle();
  EXPECT_EQ(section(Section::folders), (QStringList{QStringLiteral("Parent 1"), QStringLiteral("Other")}));
  EXPECT_EQ(core.callCount("library_delete_folder"), 0U);

  sidebar()->bookmarkFolderMenu(model().catalog().allBookmarkFolders().first())->actions().last()->trigger();
  settle();
  EXPECT_TRUE(model().catalog().allBookmarkFolders().isEmpty());
  EXPECT_FALSE(bar->isHidden());
  controller->removal().setUndoTime(std::chrono::milliseconds(1));
  ASSERT_TRUE(QTest::qWaitFor([this] { return core.callCount("library_delete_bookmark_folder") == 1; }, 20000));
  EXPECT_TRUE(bar->isHidden());
}

TEST_F(LibrarySidebarTest, FolderMenusAndSheets) {
  library.addFolder(1, "A");
  library.addFolder(2, "B", 1);
  open();
  auto texts = [](QMenu& menu) {
    QStringList all;
    for (const QAction* action : menu.actions()) all.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return all;
  };
  const Folder a = model().catalog().allFolders().at(0);
  const Folder b = model().catalog().allFolders().at(1);
  EXPECT_EQ(texts(*sidebar()->folderMenu(a)),
            (QStringList{QStringLiteral("Rename…"), QStringLiteral("New subfolder…"), QStringLiteral("-"),
                         QStringLiteral("Delete folder")}));
  EXPECT_TRUE(texts(*sidebar()->folderMenu(b)).contains(QStringLiteral("Move to top level")));

  sidebar()->beginNewFolder(std::nullopt);
  EXPECT_EQ(sidebar()->sheet()->title()->text(), QStringLiteral("New folder"));
  sidebar()->sheet()->reject();
  sidebar()->folderMenu(a)->actions().at(1)->trigger();
  TextSheet* sheet = sidebar()->sheet();
  EXPECT_EQ(sheet->title()->text(), QStringLiteral("New subfolder"));
  sheet->field()->setText(QStringLiteral("   "));
  EXPECT_FALSE(sheet->confirmButton()->isEnabled());
  QTest::keyClick(sheet->field(), Qt::Key_Return);
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_TRUE(sheet->refusal()->isHidden());
  sheet->field()->setText(QStringLiteral("refused"));
  sheet->confirmButton()->click();
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(sheet->field()->text(), QStringLiteral("refused"));
  // Said where the user asked, and read out with the field.
  const QString why = QStringLiteral("The folder was not created: a folder of that name exists");
  EXPECT_FALSE(sheet->refusal()->isHidden());
  EXPECT_EQ(sheet->refusal()->text(), why);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet->field())->text(QAccessible::Description), why);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet->field())->text(QAccessible::Name), QStringLiteral("Folder name"));
  sheet->field()->setText(QStringLiteral(" C "));
  QTest::keyClick(sheet->field(), Qt::Key_Return);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(library.folders.back().name, "C");
  EXPECT_EQ(library.folders.back().parent_id, 1);
  EXPECT_TRUE(rows()->expandedFolders().contains(1));

  sidebar()->beginRenameFolder(a);
  sheet = sidebar()->sheet();
  EXPECT_EQ(sheet->field()->text(), QStringLiteral("A"));
  sheet->field()->setText(QStringLiteral("  "));
  QTest::keyClick(sheet->field(), Qt::Key_Return);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(core.callCount("library_rename_folder"), 0U);

  sidebar()->beginNewBookmarkFolder(std::nullopt);
  EXPECT_EQ(sidebar()->sheet()->title()->text(), QStringLiteral("New bookmark folder"));
}

}  // namespace
}  // namespace minutari::app::test
