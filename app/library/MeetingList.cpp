#include "app/library/MeetingList.h"

#include "app/library/LibraryReads.h"
#include "app/support/Published.h"

namespace minutari::app {

namespace {

constexpr int64_t meetingListLimit = 200;

// The bookmark list's folder argument: a folder, -2 for the unfiled bookmarks, -1 for all.
constexpr int64_t unfiledBookmarksFilter = -2;
constexpr int64_t allBookmarksFilter = -1;

}  // namespace

MeetingList::MeetingList(const HiddenItems& hidden, QObject* parent) : QObject(parent), hidden_(hidden) {}

void MeetingList::setSelectedMeetingIDs(QSet<QString> ids) {
  publish(this, selectedMeetingIDs_, std::move(ids), &MeetingList::selectedMeetingIDsChanged);
}
void MeetingList::setWindowActive(bool active) {
  publish(this, windowActive_, active, &MeetingList::windowActiveChanged);
}
void MeetingList::setFilter(LibraryFilter filter) {
  publish(this, filter_, std::move(filter), &MeetingList::filterChanged);
}
void MeetingList::setShowAllStatuses(bool on) {
  publish(this, showAllStatuses_, on, &MeetingList::showAllStatusesChanged);
}
void MeetingList::setBookmarkSort(BookmarkSort sort) {
  publish(this, bookmarkSort_, sort, &MeetingList::bookmarkSortChanged);
}

std::optional<Meeting> MeetingList::listed(const QString& meetingID) const {
  if (const auto found = std::ranges::find(meetings_, meetingID, &Meeting::id); found != meetings_.end()) return *found;
  return std::nullopt;
}

QList<Meeting> MeetingList::listMeetingsForFilter() const {
  if (const auto* folder = filter_.as<LibraryFilter::Folder>()) {
    return materializeMeetings(ffi::library_meetings_in_folder(folder->id, meetingListLimit));
  }
  if (const auto* tag = filter_.as<LibraryFilter::Tag>()) {
    return materializeMeetings(ffi::library_meetings_with_tag(tag->id, meetingListLimit));
  }
  if (const auto* speaker = filter_.as<LibraryFilter::Speaker>()) {
    return materializeMeetings(ffi::library_meetings_with_speaker(utf8(speaker->name), meetingListLimit));
  }
  if (filter_.as<LibraryFilter::Unfiled>())
    return materializeMeetings(ffi::library_meetings_in_folder(0, meetingListLimit));
  return materializeMeetings(ffi::library_list_meetings(meetingListLimit));
}

void MeetingList::keepListedMeetingsSelected() {
  QSet<QString> listed;
  for (const Meeting& meeting : meetings_) listed.insert(meeting.id);
  QSet<QString> kept = selectedMeetingIDs_ & listed;
  if (kept.isEmpty() && selectedMeetingID_) kept.insert(*selectedMeetingID_);
  setSelectedMeetingIDs(std::move(kept));
}

bool MeetingList::relist(const std::function<bool(const QString& meetingID)>& shownElsewhere) {
  QList<Meeting> listed = listMeetingsForFilter();
  listed.removeIf([this](const Meeting& meeting) {
    return (!showAllStatuses_ && meeting.status != QLatin1String("done")) || hidden_.hidesMeeting(meeting.id);
  });
  publish(this, meetings_, std::move(listed), &MeetingList::meetingsChanged);
  const int64_t hiddenFailed = std::ranges::count_if(
      hidden_.meetings, [](const Meeting& meeting) { return meeting.status == QLatin1String("failed"); });
  publish(this, failedCount_, ffi::library_failed_count() - hiddenFailed, &MeetingList::failedCountChanged);

  const std::optional<QString> previouslySelected = selectedMeetingID_;
  const bool stillShown = selectedMeetingID_ && (this->listed(*selectedMeetingID_) ||
                                                 (shownElsewhere && shownElsewhere(*selectedMeetingID_)));
  if (!stillShown) {
    publish(this, selectedMeetingID_, meetings_.isEmpty() ? std::nullopt : std::optional(meetings_.first().id),
            &MeetingList::selectedMeetingIDChanged);
  }
  keepListedMeetingsSelected();
  return selectedMeetingID_ != previouslySelected;
}

void MeetingList::refreshBookmarks() {
  int64_t folderFilter = allBookmarksFilter;
  if (const auto* folder = filter_.as<LibraryFilter::BookmarkFolder>()) folderFilter = folder->id;
  if (filter_.as<LibraryFilter::UnfiledBookmarks>()) folderFilter = unfiledBookmarksFilter;
  QList<Bookmark> listed =
      materializeBookmarks(ffi::library_list_bookmarks(folderFilter, static_cast<int64_t>(bookmarkSort_)));
  listed.removeIf([this](const Bookmark& bookmark) { return hidden_.hidesMeeting(bookmark.meetingID); });
  publish(this, bookmarks_, std::move(listed), &MeetingList::bookmarksChanged);
}

void MeetingList::select(std::optional<QString> meetingID) {
  publish(this, selectedMeetingID_, meetingID, &MeetingList::selectedMeetingIDChanged);
  setSelectedMeetingIDs(meetingID ? QSet<QString>{*meetingID} : QSet<QString>());
}

void MeetingList::forget(const QString& meetingID) {
  if (isSelected(meetingID))
    publish(this, selectedMeetingID_, std::optional<QString>(), &MeetingList::selectedMeetingIDChanged);
  QSet<QString> ids = selectedMeetingIDs_;
  ids.remove(meetingID);
  setSelectedMeetingIDs(std::move(ids));
}

void MeetingList::removeBookmark(int64_t bookmarkID) {
  QList<Bookmark> kept = bookmarks_;
  kept.removeIf([&](const Bookmark& listed) { return listed.id == bookmarkID; });
  publish(this, bookmarks_, std::move(kept), &MeetingList::bookmarksChanged);
}

void MeetingList::updateBookmarkNote(int64_t bookmarkID, const QString& note) {
  if (!takeResult(ffi::library_update_bookmark_note(bookmarkID, utf8(note)), u"library_update_bookmark_note").ok) {
    return;
  }
  QList<Bookmark> edited = bookmarks_;
  const auto found = std::ranges::find(edited, bookmarkID, &Bookmark::id);
  if (found == edited.end()) return;
  found->note = note.trimmed();
  publish(this, bookmarks_, std::move(edited), &MeetingList::bookmarksChanged);
}

void MeetingList::retranscribe(const QString& meetingID) {
  std::ignore = takeResult(ffi::transcribe_meeting(utf8(meetingID)), QStringLiteral("retranscribe(%1)").arg(meetingID));
}

}  // namespace minutari::app
