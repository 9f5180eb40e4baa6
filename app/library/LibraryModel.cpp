#include "app/library/LibraryModel.h"

#include "app/library/LibraryAccess.h"
#include "app/library/LibraryReads.h"
#include "app/library/TextTrimming.h"
#include "app/support/Logging.h"

namespace minutari::app {

LibraryModel::LibraryModel(QObject* parent)
    : QObject(parent), list_(hidden_), catalog_(hidden_), search_(hidden_), selected_(list_) {}

LibraryModel::~LibraryModel() = default;

bool LibraryModel::refusesEdit(const QString& whatFailed) {
  const std::optional<QString> problem = LibraryAccess::problem();
  if (!problem) return false;
  qCInfo(lcLibraryModel).noquote() << QStringLiteral("%1: %2").arg(whatFailed, *problem);
  Q_EMIT editRefused(whatFailed, *problem);
  return true;
}

bool LibraryModel::searchFoundNothing() const {
  return !list_.filter().isBookmarkFilter() && !search_.searchQuery().isEmpty() && search_.searchGroups().isEmpty();
}

// Meeting list and selection.

void LibraryModel::refreshMeetings() {
  if (list_.filter().isBookmarkFilter()) {
    list_.refreshBookmarks();
    // The meeting opened from a bookmark shows what a finished run wrote as well.
    selected_.refreshParts();
    catalog_.refreshCounts();
    return;
  }
  // A meeting opened from the search results stays selected while they show, listed or not.
  const bool selectionMoved = list_.relist([this](const QString& meetingID) { return search_.found(meetingID).has_value(); });
  selected_.refreshParts();
  if (selectionMoved) selected_.loadMovedSelection();
  catalog_.refreshCounts();
}

// The listed meeting first: a search result or a cached meeting may be an older copy.
std::optional<Meeting> LibraryModel::meeting(const QString& meetingID) const {
  if (std::optional<Meeting> listed = list_.listed(meetingID)) return listed;
  if (std::optional<Meeting> found = search_.found(meetingID)) return found;
  if (const auto cached = meetingCache_.constFind(meetingID); cached != meetingCache_.cend()) return *cached;
  return std::nullopt;
}

MeetingLookup meetingLookup(const LibraryModel& model) {
  return [&model](const QString& meetingID) { return model.meeting(meetingID); };
}

void LibraryModel::selectMeeting(QString meetingID) {
  list_.select(meetingID);
  selected_.load(meetingID);
  search_.resetTranscriptMatches();
}

QString LibraryModel::deleteMeeting(QString meetingID) {
  const CoreOutcome outcome = takeResult(ffi::library_delete_meeting(utf8(meetingID)), u"library_delete_meeting");
  if (!outcome.ok) return outcome.message;
  list_.forget(meetingID);
  refreshMeetings();
  return {};
}

void LibraryModel::setHidden(HiddenItems hidden) {
  hidden_ = std::move(hidden);
  catalog_.refreshAllFolders();
  leaveUnlistedFolderFilter();
  catalog_.refreshBookmarkFolders();
  leaveUnlistedBookmarkFolderFilter();
  refreshMeetings();
  if (!search_.searchQuery().isEmpty()) search_.runSearch();
}

void LibraryModel::renameMeeting(QString meetingID, QString title) {
  const std::optional<Meeting> shown = meeting(meetingID);
  if (refusesEdit(QStringLiteral("“%1” was not renamed").arg(shown ? shown->displayTitle() : meetingID))) return;
  if (!takeResult(ffi::library_rename_meeting(utf8(meetingID), utf8(title)), u"library_rename_meeting").ok) return;
  search_.retitle(meetingID, title);
  if (const auto cached = meetingCache_.find(meetingID); cached != meetingCache_.end()) cached->title = title;
  refreshMeetings();
}

void LibraryModel::deleteFailedMeetings() {
  if (refusesEdit(QStringLiteral("The failed meetings were not deleted"))) return;
  const CoreOutcome outcome = takeResult(ffi::library_delete_failed_meetings(), u"library_delete_failed_meetings");
  if (!outcome.ok) return;
  qCInfo(lcLibraryModel).noquote() << QStringLiteral("cleared %1 failed meetings").arg(outcome.message);
  refreshMeetings();
}

// Bookmarks.

void LibraryModel::addBookmark(const BookmarkDraft& draft, std::optional<int64_t> folderID) {
  const CoreOutcome outcome = takeResult(
      ffi::library_add_bookmark(utf8(draft.meetingID), draft.segmentID, draft.startMs, draft.charStart.value_or(-1),
                                draft.charEnd.value_or(-1), utf8(draft.speaker), utf8(draft.quote),
                                folderID.value_or(0)),
      u"library_add_bookmark");
  if (!outcome.ok) return;
  catalog_.setLastBookmarkFolderID(folderID);
  catalog_.refreshCounts();
  selected_.refreshSelectedMeetingBookmarks();
  if (list_.filter().isBookmarkFilter()) list_.refreshBookmarks();
}

void LibraryModel::openBookmark(Bookmark bookmark) {
  if (!meeting(bookmark.meetingID)) {
    if (std::optional<Meeting> fetched = fetchMeeting(bookmark.meetingID)) meetingCache_.insert(fetched->id, *fetched);
  }
  search_.setPendingScrollSegmentID(bookmark.segmentID);
  selected_.setPendingSeekMs(bookmark.startMs);
  selectMeeting(bookmark.meetingID);
}

void LibraryModel::moveBookmark(int64_t bookmarkID, std::optional<int64_t> folderID) {
  if (!takeResult(ffi::library_move_bookmark(bookmarkID, folderID.value_or(0)), u"library_move_bookmark").ok) return;
  catalog_.refreshCounts();
  if (list_.filter().isBookmarkFilter()) list_.refreshBookmarks();
}

void LibraryModel::deleteBookmark(const Bookmark& bookmark) {
  if (refusesEdit(QStringLiteral("The bookmark was not deleted"))) return;
  if (!takeResult(ffi::library_delete_bookmark(bookmark.id), u"library_delete_bookmark").ok) return;
  list_.removeBookmark(bookmark.id);
  catalog_.refreshCounts();
  selected_.refreshSelectedMeetingBookmarks();
}

// Folder edits.

bool LibraryModel::moveFolder(const Folder& folder, std::optional<int64_t> parentID) {
  if (parentID == folder.id) return false;
  if (!takeResult(ffi::library_move_folder(folder.id, parentID.value_or(0)), u"library_move_folder").ok) return false;
  catalog_.refreshAllFolders();
  refreshMeetings();
  return true;
}

QString LibraryModel::deleteFolder(Folder folder) {
  const CoreOutcome outcome = takeResult(ffi::library_delete_folder(folder.id), u"library_delete_folder");
  if (!outcome.ok) return outcome.message;
  if (const auto* shown = list_.filter().as<LibraryFilter::Folder>(); shown && shown->id == folder.id) {
    list_.setFilter(LibraryFilter::all());
  }
  catalog_.refreshAllFolders();
  leaveUnlistedFolderFilter();
  refreshMeetings();
  return {};
}

QString LibraryModel::deleteBookmarkFolder(BookmarkFolder folder) {
  const CoreOutcome outcome = takeResult(ffi::library_delete_bookmark_folder(folder.id), u"library_delete_bookmark_folder");
  if (!outcome.ok) return outcome.message;
  if (const auto* shown = list_.filter().as<LibraryFilter::BookmarkFolder>(); shown && shown->id == folder.id) {
    list_.setFilter(LibraryFilter::allBookmarks());
  }
  catalog_.refreshBookmarkFolders();
  leaveUnlistedBookmarkFolderFilter();
  catalog_.refreshCounts();
  if (list_.filter().isBookmarkFilter()) list_.refreshBookmarks();
  return {};
}

// The folder shown may have gone with a removed folder as its descendant.
void LibraryModel::leaveUnlistedFolderFilter() {
  const auto* shown = list_.filter().as<LibraryFilter::Folder>();
  if (shown && !catalog_.listsFolder(shown->id)) list_.setFilter(LibraryFilter::all());
}

void LibraryModel::leaveUnlistedBookmarkFolderFilter() {
  const auto* shown = list_.filter().as<LibraryFilter::BookmarkFolder>();
  if (shown && !catalog_.listsBookmarkFolder(shown->id)) list_.setFilter(LibraryFilter::allBookmarks());
}

// Tags, speakers and category suggestions.

bool LibraryModel::addTag(const QString& name) {
  if (!list_.selectedMeetingID()) return false;
  const QString meetingID = *list_.selectedMeetingID();
  if (!takeResult(ffi::library_add_tag(utf8(meetingID), utf8(name)), u"library_add_tag").ok) return false;
  refreshAfterTagChange(meetingID);
  return true;
}

void LibraryModel::removeTag(const Tag& tag) {
  if (!list_.selectedMeetingID() || refusesEdit(QStringLiteral("The tag “%1” was not removed").arg(tag.name))) return;
  const QString meetingID = *list_.selectedMeetingID();
  if (!takeResult(ffi::library_remove_tag(utf8(meetingID), tag.id), u"library_remove_tag").ok) return;
  refreshAfterTagChange(meetingID);
}

// The meeting's tags, the library's and the sidebar's counts of each.
void LibraryModel::refreshAfterTagChange(const QString& meetingID) {
  selected_.refreshTagsFor(meetingID);
  catalog_.refreshAllTags();
  catalog_.refreshCounts();
}

void LibraryModel::renameSpeaker(const QString& meetingID, const QString& from, const QString& to) {
  const QString name = trimBlanks(to);
  if (name.isEmpty() || name == from || refusesEdit(QStringLiteral("The speaker “%1” was not renamed").arg(from))) return;
  if (!takeResult(ffi::library_rename_speaker(utf8(meetingID), utf8(from), utf8(name)), u"library_rename_speaker").ok) return;
  if (list_.isSelected(meetingID)) selected_.reloadSegmentsAfterRename(meetingID);
  // The sidebar lists speakers with their meeting counts.
  catalog_.refreshCounts();
}

void LibraryModel::acceptCategorySuggestion(CategorySuggestion suggestion) {
  if (!selected_.acceptOneCategorySuggestion(suggestion)) return;
  const bool folder = suggestion.kind == QLatin1String("folder");
  reloadAfterCategoriesAccepted(suggestion.meetingID, !folder, folder);
}

void LibraryModel::acceptAllCategorySuggestions() {
  if (selected_.categorySuggestions().isEmpty()) return;
  const QList<CategorySuggestion> suggestions = selected_.categorySuggestions();
  bool tags = false;
  bool folders = false;
  for (const CategorySuggestion& suggestion : suggestions) {
    if (!selected_.acceptOneCategorySuggestion(suggestion)) continue;
    (suggestion.kind == QLatin1String("folder") ? folders : tags) = true;
  }
  reloadAfterCategoriesAccepted(suggestions.first().meetingID, tags, folders);
}

// An accepted tag changes the meeting's tags and the library's; a folder moves the meeting in the list.
void LibraryModel::reloadAfterCategoriesAccepted(const QString& meetingID, bool tags, bool folders) {
  if (tags) {
    selected_.refreshTagsFor(meetingID);
    catalog_.refreshAllTags();
  }
  if (folders) refreshMeetings();
  catalog_.refreshCounts();
  selected_.refreshCategorySuggestions(meetingID);
}

}  // namespace minutari::app
