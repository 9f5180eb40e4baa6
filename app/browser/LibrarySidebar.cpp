#include "app/browser/LibrarySidebar.h"

#include "app/browser/MeetingFiling.h"
#include "app/browser/RemovalQuestions.h"
#include "app/browser/SidebarDelegate.h"
#include "app/browser/SidebarModel.h"
#include "app/browser/TextSheet.h"
#include "app/library/LibraryModel.h"
#include "app/library/PendingRemoval.h"
#include "app/library/TextTrimming.h"
#include "app/platform/symbols/Symbols.h"
#include "app/support/FailureWords.h"

#include <QEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

namespace minutari::app {

namespace {

using Section = SidebarModel::Section;

const QString folderPlaceholder = QStringLiteral("Folder name");

template <class Node>
const Node* findFolder(const QList<Node>& folders, int64_t id) {
  const auto found = std::ranges::find(folders, id, &Node::id);
  return found == folders.end() ? nullptr : &*found;
}

SidebarModel::Filing filingIn(LibraryModel& model) {
  return {[&model](const Folder& folder, int64_t parentID) { return model.moveFolder(folder, parentID); },
          [&model](const QString& meetingID, int64_t folderID) { return moveMeetingToFolder(model, meetingID, folderID); },
          [&model](int64_t bookmarkID, std::optional<int64_t> folderID) { model.moveBookmark(bookmarkID, folderID); }};
}

}  // namespace

LibrarySidebar::LibrarySidebar(LibraryModel& model, PendingRemoval& removal, UserDefaults& defaults,
                               TransferDialogs& dialogs, QWidget& pane)
    : QTreeView(&pane),
      model_(model),
      removal_(removal),
      dialogs_(dialogs),
      rows_(new SidebarModel(model.catalog(), defaults, filingIn(model), this)) {
  // First, so that they are in place before the tree lays out its rows.
  newFolder_ = addButton(QStringLiteral("New folder"));
  connect(newFolder_, &QToolButton::clicked, this, [this] { beginNewFolder(std::nullopt); });
  newBookmarkFolder_ = addButton(QStringLiteral("New bookmark folder"));
  connect(newBookmarkFolder_, &QToolButton::clicked, this, [this] { beginNewBookmarkFolder(std::nullopt); });
  setObjectName(QStringLiteral("librarySidebar"));
  setAccessibleName(QStringLiteral("Sidebar"));
  setModel(rows_);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setIndentation(0);
  setExpandsOnDoubleClick(false);
  setItemsExpandable(false);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Each row is one item. Selecting by rows, the tree's accessible rows number the visible rows through all
  // sections while a row's own number counts within its section, so a screen reader's "select" would choose
  // another row.
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  setMinimumWidth(200);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setItemDelegate(new SidebarDelegate(
      {[this](Section section) { toggleSection(int(section)); },
       [this](int64_t folderID) { rows_->toggleExpand(folderID); }},
      this));
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LibrarySidebar::placeAddButtons);
  rows_->setOnRefreshed([this] { showModelState(); });
  connect(&model_.list(), &MeetingList::filterChanged, this, &LibrarySidebar::showModelState);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &LibrarySidebar::chooseSelectedRow);
  // The row already chosen, chosen again, ends a search as another row does.
  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    if (const auto filter = rows_->filterAt(index)) choose(*filter);
  });
  connect(this, &QWidget::customContextMenuRequested, this, &LibrarySidebar::showMenu);
  showModelState();
}

// A real, named button over its header row rather than a painted sign. It sits beside the tree, in the pane,
// rather than in the tree's viewport: assistive technology finds a tree's objects as its cells only, so a
// button inside it would be missing from the accessibility tree and a focus on it lost to a screen reader.
// Being the tree's next sibling, it follows the rows on Tab's way.
QToolButton* LibrarySidebar::addButton(const QString& name) {
  auto* button = new QToolButton(parentWidget());
  button->setFocusPolicy(Qt::TabFocus);
  button->setAutoRaise(true);
  button->setIcon(symbols::icon(QStringLiteral("plus"), palette().color(QPalette::PlaceholderText)));
  button->setToolTip(name);
  button->setAccessibleName(name);
  button->installEventFilter(this);
  return button;
}

void LibrarySidebar::updateGeometries() {
  QTreeView::updateGeometries();
  placeAddButtons();
}

// Each add button over its header, also while the header is scrolled away: there the pane clips it, yet Tab
// still reaches it, and the focus brings its header back into view.
void LibrarySidebar::placeAddButtons() {
  for (const auto& [button, section] :
       {std::pair{newFolder_, Section::folders}, std::pair{newBookmarkFolder_, Section::bookmarks}}) {
    const QRect place = SidebarDelegate::plusRect(visualRect(rows_->sectionIndex(section))).adjusted(-4, -4, 4, 4);
    button->setGeometry(QRect(viewport()->mapTo(parentWidget(), place.topLeft()), place.size()));
    button->setVisible(!place.isEmpty());
  }
}

bool LibrarySidebar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == newFolder_ || watched == newBookmarkFolder_)) {
    scrollTo(rows_->sectionIndex(watched == newFolder_ ? Section::folders : Section::bookmarks));
  }
  return QTreeView::eventFilter(watched, event);
}

// The headers and placeholders between the sections are passed over, so that the keys reach every row from
// any other.
QModelIndex LibrarySidebar::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndexList choosable = rows_->choosableRows();
  if (choosable.isEmpty()) return QTreeView::moveCursor(action, modifiers);
  const qsizetype at = choosable.indexOf(currentIndex());
  const qsizetype last = choosable.size() - 1;
  const qsizetype page = std::max(1, viewport()->height() / std::max(1, sizeHintForRow(0)));
  const auto step = [&](qsizetype by) { return choosable.at(at < 0 ? 0 : std::clamp(at + by, qsizetype(0), last)); };
  switch (action) {
    case MoveUp:
    case MovePrevious:
      return step(-1);
    case MoveDown:
    case MoveNext:
      return step(1);
    case MovePageUp:
      return step(-page);
    case MovePageDown:
      return step(page);
    case MoveHome:
      return choosable.first();
    case MoveEnd:
      return choosable.last();
    default:
      return QTreeView::moveCursor(action, modifiers);
  }
}

// The sections as the preferences keep them, and the row of the model's filter selected.
void LibrarySidebar::showModelState() {
  syncing_ = true;
  for (int section = 0; section < rows_->rowCount(); ++section) {
    setExpanded(rows_->index(section, 0), rows_->sectionExpanded(Section(section)));
  }
  const QModelIndex current = rows_->indexOf(model_.list().filter());
  if (current.isValid()) {
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
  } else {
    selectionModel()->clearSelection();
  }
  syncing_ = false;
}

// The row just selected is chosen: a row selected beside another (as assistive technology adds it) as well as
// in its place. A selection left empty keeps the filter in force: its row is selected again.
void LibrarySidebar::chooseSelectedRow(const QItemSelection& added) {
  // Rows that come and go move the selection; the row of the filter is selected again once they are in place.
  if (syncing_ || rows_->replacingRows()) return;
  const QModelIndexList selected = added.indexes();
  const auto filter = selected.isEmpty() ? std::nullopt : rows_->filterAt(selected.last());
  if (filter) {
    choose(*filter);
  } else {
    showModelState();
  }
}

// A search lists the whole library whatever the filter, so a meetings row chosen while one shows ends it: the
// pane then shows the row's meetings. A bookmarks row shows its bookmarks, which the search's text narrows.
void LibrarySidebar::choose(const LibraryFilter& filter) {
  if (!filter.isBookmarkFilter() && !model_.search().searchQuery().isEmpty()) model_.search().clearSearch();
  model_.list().setFilter(filter);
}

void LibrarySidebar::toggleSection(int section) {
  rows_->setSectionExpanded(Section(section), !rows_->sectionExpanded(Section(section)));
  showModelState();
}

void LibrarySidebar::showMenu(const QPoint& at) {
  const QModelIndex index = indexAt(at);
  const auto filter = rows_->filterAt(index);
  if (!filter) return;
  std::unique_ptr<QMenu> menu;
  if (const auto* folder = filter->as<LibraryFilter::Folder>()) {
    if (const Folder* found = findFolder(model_.catalog().allFolders(), folder->id)) menu = folderMenu(*found);
  } else if (const auto* bookmarkFolder = filter->as<LibraryFilter::BookmarkFolder>()) {
    if (const BookmarkFolder* found = findFolder(model_.catalog().allBookmarkFolders(), bookmarkFolder->id)) {
      menu = bookmarkFolderMenu(*found);
    }
  }
  if (menu) menu->exec(viewport()->mapToGlobal(at));
}

std::unique_ptr<QMenu> LibrarySidebar::folderMenu(const Folder& folder) {
  auto menu = std::make_unique<QMenu>();
  menu->addAction(QStringLiteral("Rename…"), this, [this, folder] { beginRenameFolder(folder); });
  menu->addAction(QStringLiteral("New subfolder…"), this, [this, id = folder.id] { beginNewFolder(id); });
  if (folder.parentID) {
    menu->addAction(QStringLiteral("Move to top level"), this, [this, folder] { model_.moveFolder(folder, std::nullopt); });
  }
  menu->addSeparator();
  menu->addAction(QStringLiteral("Delete folder"), this,
                  [this, folder] {
                    if (confirmFolderRemoval(dialogs_, folder, model_.catalog().allFolders(),
                                             model_.catalog().folderCounts())) {
                      removal_.removeFolder(folder);
                    }
                  })
      ->setProperty("destructive", true);
  return menu;
}

std::unique_ptr<QMenu> LibrarySidebar::bookmarkFolderMenu(const BookmarkFolder& folder) {
  auto menu = std::make_unique<QMenu>();
  menu->addAction(QStringLiteral("Rename…"), this, [this, folder] { beginRenameBookmarkFolder(folder); });
  menu->addAction(QStringLiteral("New subfolder…"), this, [this, id = folder.id] { beginNewBookmarkFolder(id); });
  menu->addSeparator();
  menu->addAction(QStringLiteral("Delete"), this,
                  [this, folder] {
                    if (confirmBookmarkFolderRemoval(dialogs_, folder, model_.catalog().allBookmarkFolders(),
                                                     model_.catalog().bookmarkFolderCounts())) {
                      removal_.removeBookmarkFolder(folder);
                    }
                  })
      ->setProperty("destructive", true);
  return menu;
}

void LibrarySidebar::beginNewFolder(std::optional<int64_t> parent) {
  const QString title = parent ? QStringLiteral("New subfolder") : QStringLiteral("New folder");
  sheet_ = openTextSheet(this, {title, folderPlaceholder, QStringLiteral("Create"), 320, 240, true}, {},
                         [this, parent](const QString& input) {
                           const QString name = trimSpacesAndTabs(input);
                           if (name.isEmpty()) return false;
                           if (!settled(model_.catalog().createFolder(name, parent), u"The folder was not created")) {
                             return false;
                           }
                           if (parent) rows_->expandFolder(*parent);
                           return true;
                         });
}

void LibrarySidebar::beginNewBookmarkFolder(std::optional<int64_t> parent) {
  const QString title = parent ? QStringLiteral("New subfolder") : QStringLiteral("New bookmark folder");
  sheet_ = openTextSheet(this, {title, folderPlaceholder, QStringLiteral("Create"), 320, 240, true}, {},
                         [this, parent](const QString& input) {
                           const QString name = trimSpacesAndTabs(input);
                           return !name.isEmpty() && settled(model_.catalog().createBookmarkFolder(name, parent),
                                                             u"The folder was not created");
                         });
}

void LibrarySidebar::beginRenameFolder(const Folder& folder) {
  if (model_.refusesEdit(QStringLiteral("The folder “%1” was not renamed").arg(folder.name))) return;
  sheet_ =
      openTextSheet(this, {QStringLiteral("Rename folder"), folderPlaceholder, QStringLiteral("Save"), 320, 240, true},
                    folder.name, [this, folder](const QString& input) {
                      return settled(model_.catalog().renameFolder(folder, input), u"The folder was not renamed");
                    });
}

void LibrarySidebar::beginRenameBookmarkFolder(const BookmarkFolder& folder) {
  if (model_.refusesEdit(QStringLiteral("The folder “%1” was not renamed").arg(folder.name))) return;
  sheet_ =
      openTextSheet(this, {QStringLiteral("Rename folder"), folderPlaceholder, QStringLiteral("Save"), 320, 240, true},
                    folder.name, [this, folder](const QString& input) {
                      return settled(model_.catalog().renameBookmarkFolder(folder, input),
                                     u"The folder was not renamed");
                    });
}

// Whether the open sheet closes: it stays open on a refusal the core gave a reason for, and says the reason.
bool LibrarySidebar::settled(const CoreOutcome& outcome, QStringView whatFailed) {
  const bool refused = !outcome.ok && !outcome.message.isEmpty();
  if (refused && sheet_) sheet_->refuse(FailureWords::plain(outcome.message).sentence(whatFailed.toString()));
  return !refused;
}

}  // namespace minutari::app
