#pragma once

// The library window's list: the meetings or bookmarks of the browser's filter, and which meetings are
// selected in it. Read on the GUI thread, at once: a list is bounded and the user just asked for it.

#include <QObject>
#include <QSet>

#include <functional>

#include "app/library/LibraryTypes.h"

namespace minutari::app {

class MeetingList : public QObject {
  Q_OBJECT
  Q_PROPERTY(QList<Meeting> meetings READ meetings NOTIFY meetingsChanged)
  Q_PROPERTY(std::optional<QString> selectedMeetingID READ selectedMeetingID NOTIFY selectedMeetingIDChanged)
  Q_PROPERTY(QSet<QString> selectedMeetingIDs READ selectedMeetingIDs WRITE setSelectedMeetingIDs NOTIFY
                 selectedMeetingIDsChanged)
  Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY windowActiveChanged)
  Q_PROPERTY(LibraryFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
  Q_PROPERTY(bool showAllStatuses READ showAllStatuses WRITE setShowAllStatuses NOTIFY showAllStatusesChanged)
  Q_PROPERTY(int64_t failedCount READ failedCount NOTIFY failedCountChanged)
  Q_PROPERTY(QList<Bookmark> bookmarks READ bookmarks NOTIFY bookmarksChanged)
  Q_PROPERTY(BookmarkSort bookmarkSort READ bookmarkSort WRITE setBookmarkSort NOTIFY bookmarkSortChanged)

 public:
  // `hidden` is the library's: removals that can still be undone stay out of the lists.
  explicit MeetingList(const HiddenItems& hidden, QObject* parent = nullptr);

  const QList<Meeting>& meetings() const { return meetings_; }
  const std::optional<QString>& selectedMeetingID() const { return selectedMeetingID_; }
  bool isSelected(const QString& meetingID) const { return selectedMeetingID_ == meetingID; }
  const QSet<QString>& selectedMeetingIDs() const { return selectedMeetingIDs_; }
  void setSelectedMeetingIDs(QSet<QString> ids);
  // Written by the library window: false while it is closed.
  bool windowActive() const { return windowActive_; }
  void setWindowActive(bool active);
  const LibraryFilter& filter() const { return filter_; }
  void setFilter(LibraryFilter filter);
  bool showAllStatuses() const { return showAllStatuses_; }
  void setShowAllStatuses(bool on);
  int64_t failedCount() const { return failedCount_; }
  const QList<Bookmark>& bookmarks() const { return bookmarks_; }
  BookmarkSort bookmarkSort() const { return bookmarkSort_; }
  void setBookmarkSort(BookmarkSort sort);

  // The meeting of this list, if it holds it.
  std::optional<Meeting> listed(const QString& meetingID) const;

  // Reads the meetings of the filter again. A selected meeting no longer listed gives way to the first one,
  // unless `shownElsewhere` says it is still on screen (a search result); true when the selected meeting
  // changed so.
  bool relist(const std::function<bool(const QString& meetingID)>& shownElsewhere = {});
  void refreshBookmarks();
  // The one meeting selected, or none.
  void select(std::optional<QString> meetingID);
  // A deleted meeting is no longer selected.
  void forget(const QString& meetingID);
  void removeBookmark(int64_t bookmarkID);
  // Stores the note trimmed; a refused edit changes nothing.
  void updateBookmarkNote(int64_t bookmarkID, const QString& note);
  void retranscribe(const QString& meetingID);

 Q_SIGNALS:
  void meetingsChanged();
  void selectedMeetingIDChanged();
  void selectedMeetingIDsChanged();
  void windowActiveChanged();
  void filterChanged();
  void showAllStatusesChanged();
  void failedCountChanged();
  void bookmarksChanged();
  void bookmarkSortChanged();

 private:
  QList<Meeting> listMeetingsForFilter() const;
  void keepListedMeetingsSelected();

  const HiddenItems& hidden_;
  QList<Meeting> meetings_;
  std::optional<QString> selectedMeetingID_;
  QSet<QString> selectedMeetingIDs_;
  bool windowActive_ = true;
  LibraryFilter filter_;
  bool showAllStatuses_ = false;
  int64_t failedCount_ = 0;
  QList<Bookmark> bookmarks_;
  BookmarkSort bookmarkSort_ = BookmarkSort::added;
};

}  // namespace minutari::app
