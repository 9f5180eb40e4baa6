#pragma once

#include "app/browser/KeyedListModel.h"
#include "app/library/LibraryTypes.h"

namespace minutari::app {

class MeetingList;
class MeetingSearch;

// The bookmarks whose quote, speaker, meeting title or note holds the search text (trimmed of spaces
// and tabs, ignoring case); all of them for an empty text.
QList<Bookmark> visibleBookmarks(const QList<Bookmark>& bookmarks, const QString& query);

struct BookmarkIDOf {
  int64_t operator()(const Bookmark& bookmark) const { return bookmark.id; }
};

// The visible bookmarks as rows; a row drags the bookmark's id in decimal.
class BookmarkListModel : public KeyedListModel<Bookmark, BookmarkIDOf> {
 public:
  enum Role { idRole = Qt::UserRole + 1 };

  explicit BookmarkListModel(const MeetingList& list, const MeetingSearch& search, QObject* parent = nullptr);

  const QList<Bookmark>& visible() const { return rows(); }
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

 private:
  void rebuild();

  const MeetingList& list_;
  const MeetingSearch& search_;
};

}  // namespace minutari::app
