#pragma once

#include "app/browser/TextSheet.h"
#include "app/library/LibraryTypes.h"

#include <QItemSelection>
#include <QPointer>
#include <QTreeView>

#include <memory>

class QMenu;

namespace minutari::app {

class LibraryModel;
class PendingRemoval;
class SidebarModel;
class TransferDialogs;
class UserDefaults;

// The first pane: the library's filters in sections, the chosen one being the library model's `filter`.
// Folder rows carry menus to rename, nest, move and delete (asking first when the folder holds anything);
// the headers' "plus" makes top-level folders.
class LibrarySidebar : public QTreeView {
 public:
  LibrarySidebar(LibraryModel& model, PendingRemoval& removal, UserDefaults& defaults, TransferDialogs& dialogs,
                 QWidget* parent = nullptr);

  SidebarModel* rows() const { return rows_; }
  TextSheet* sheet() const { return sheet_; }

  void beginNewFolder(std::optional<int64_t> parent);
  void beginNewBookmarkFolder(std::optional<int64_t> parent);
  void beginRenameFolder(const Folder& folder);
  void beginRenameBookmarkFolder(const BookmarkFolder& folder);
  std::unique_ptr<QMenu> folderMenu(const Folder& folder);
  std::unique_ptr<QMenu> bookmarkFolderMenu(const BookmarkFolder& folder);

 private:
  void showModelState();
  void chooseSelectedRow(const QItemSelection& added);
  void choose(const LibraryFilter& filter);
  void toggleSection(int section);
  void showMenu(const QPoint& at);

  LibraryModel& model_;
  PendingRemoval& removal_;
  TransferDialogs& dialogs_;
  SidebarModel* rows_;
  QPointer<TextSheet> sheet_;
  bool syncing_ = false;
};

}  // namespace minutari::app
