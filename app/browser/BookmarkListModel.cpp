#include "app/browser/BookmarkListModel.h"

#include "app/library/MeetingList.h"
#include "app/library/MeetingSearch.h"
#include "app/library/TextTrimming.h"

#include <QMimeData>

namespace minutari::app {

QList<Bookmark> visibleBookmarks(const QList<Bookmark>& bookmarks, const QString& query) {
  const QString wanted = trimSpacesAndTabs(query).toLower();
  if (wanted.isEmpty()) return bookmarks;
  QList<Bookmark> shown;
  for (const Bookmark& bookmark : bookmarks) {
    for (const QString* field : {&bookmark.quote, &bookmark.speaker, &bookmark.meetingTitle, &bookmark.note}) {
      if (field->toLower().contains(wanted)) {
        shown.append(bookmark);
        break;
      }
    }
  }
  return shown;
}

BookmarkListModel::BookmarkListModel(const MeetingList& list, const MeetingSearch& search, QObject* parent)
    : KeyedListModel(parent), list_(list), search_(search) {
  connect(&list_, &MeetingList::bookmarksChanged, this, &BookmarkListModel::rebuild);
  connect(&search_, &MeetingSearch::searchQueryChanged, this, &BookmarkListModel::rebuild);
  rebuild();
}

void BookmarkListModel::rebuild() {
  replaceRows(visibleBookmarks(list_.bookmarks(), search_.searchQuery()));
}

QVariant BookmarkListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows().size()) return {};
  const Bookmark& bookmark = rows().at(index.row());
  if (role == Qt::DisplayRole) return bookmark.quote;
  if (role == idRole) return QVariant::fromValue<qint64>(bookmark.id);
  return {};
}

Qt::ItemFlags BookmarkListModel::flags(const QModelIndex& index) const {
  const Qt::ItemFlags flags = QAbstractListModel::flags(index);
  return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList BookmarkListModel::mimeTypes() const { return {QStringLiteral("text/plain")}; }

QMimeData* BookmarkListModel::mimeData(const QModelIndexList& indexes) const {
  QStringList ids;
  for (const QModelIndex& index : indexes) ids.append(QString::number(index.data(idRole).toLongLong()));
  auto* data = new QMimeData;
  data->setText(ids.join(QLatin1Char('\n')));
  return data;
}

}  // namespace minutari::app
