#pragma once

#include "app/bridge/CoreValues.h"
#include "app/browser/TextSheet.h"
#include "app/library/LibraryTypes.h"

#include <QItemSelection>
#include <QPointer>
#include <QTreeView>

#include <memory>

class QMenu;
class QToolButton;

namespace minutari::app {

class LibraryModel;
class PendingRemoval;
class SidebarModel;
class TransferDialogs;
class UserDefaults;

// The first pane: the library's filters in sections, the chosen one being the library model's `filter`.
// Folder rows carry menus to rename, nest, move and delete (asking first when the folder holds anything);
// the headers' add buttons make top-level folders. The arrow keys, Home and End walk the choosable rows
// across the sections. The tree fills `pane`, which also holds the add buttons, over their headers.
class LibrarySidebar : public QTreeView {
 public:
  LibrarySidebar(LibraryModel& model, PendingRemoval& removal, UserDefaults& defaults, TransferDialogs& dialogs,
                 QWidget& pane);

  SidebarModel* rows() const { return rows_; }
  QToolButton* newFolderButton() const { return newFolder_; }
  QToolButton* newBookmarkFolderButton() const { return newBookmarkFolder_; }
  TextSheet* sheet() const { return sheet_; }

  void beginNewFolder(std::optional<int64_t> parent);
  void beginNewBookmarkFolder(std::optional<int64_t> parent);
  void beginRenameFolder(const Folder& folder);
  void beginRenameBookmarkFolder(const BookmarkFolder& folder);
  std::unique_ptr<QMenu> folderMenu(const Folder& folder);
  std::unique_ptr<QMenu> bookmarkFolderMenu(const BookmarkFolder& folder);

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void updateGeometries() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QToolButton* addButton(const QString& name);
  void placeAddButtons();
  void showModelState();
  void chooseSelectedRow(const QItemSelection& added);
  void choose(const LibraryFilter& filter);
  void toggleSection(int section);
  void showMenu(const QPoint& at);
  bool settled(const CoreOutcome& outcome, QStringView whatFailed);

  LibraryModel& model_;
  PendingRemoval& removal_;
  TransferDialogs& dialogs_;
  SidebarModel* rows_;
  QPointer<TextSheet> sheet_;
  QToolButton* newFolder_;
  QToolButton* newBookmarkFolder_;
  bool syncing_ = false;
};

}  // namespace minutari::app
