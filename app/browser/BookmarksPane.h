#pragma once

#include "app/browser/TextSheet.h"
#include "app/library/LibraryTypes.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QStackedWidget;

namespace minutari::app {

class BookmarkListModel;
class EmptyState;
class LibraryModel;

// The bookmarks of the current bookmark filter, narrowed by the search text: a bar with their count and
// the sort order, then the list. Choosing one opens its meeting at the passage; its menu opens, files,
// annotates and deletes it.
class BookmarksPane : public QWidget {
 public:
  explicit BookmarksPane(LibraryModel& model, QWidget* parent = nullptr);

  QLabel* countLabel() const { return count_; }
  QComboBox* sortPicker() const { return sort_; }
  QListView* list() const { return list_; }
  EmptyState* emptyState() const { return empty_; }
  BookmarkListModel* bookmarks() const { return bookmarks_; }
  TextSheet* noteSheet() const { return noteSheet_; }

  std::unique_ptr<QMenu> menu(const Bookmark& bookmark);
  void choose(int64_t bookmarkID);
  void startNote(const Bookmark& bookmark);

 private:
  void showContent();

  LibraryModel& model_;
  BookmarkListModel* bookmarks_;
  QLabel* count_;
  QComboBox* sort_;
  QStackedWidget* stack_;
  QListView* list_;
  EmptyState* empty_;
  std::optional<int64_t> selectedBookmarkID_;
  QPointer<TextSheet> noteSheet_;
};

}  // namespace minutari::app
