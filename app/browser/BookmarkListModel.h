#pragma once

#include "app/library/LibraryTypes.h"

#include <QAbstractListModel>

namespace minutari::app {

class LibraryModel;

// The bookmarks whose quote, speaker, meeting title or note holds the search text (trimmed of spaces
// and tabs, ignoring case); all of them for an empty text.
QList<Bookmark> visibleBookmarks(const QList<Bookmark>& bookmarks, const QString& query);

// The visible bookmarks as rows; a row drags the bookmark's id in decimal.
class BookmarkListModel : public QAbstractListModel {
 public:
  enum Role { idRole = Qt::UserRole + 1 };

  explicit BookmarkListModel(LibraryModel& library, QObject* parent = nullptr);

  const QList<Bookmark>& visible() const { return visible_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

 private:
  void rebuild();

  LibraryModel& library_;
  QList<Bookmark> visible_;
};

}  // namespace minutari::app
