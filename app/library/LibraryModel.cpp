#include "app/library/LibraryModel.h"

#include "app/library/LibraryCounts.h"
#include "app/library/LibraryReads.h"
#include "app/library/LibrarySearch.h"
#include "app/library/TextTrimming.h"
#include "app/library/VideoNameReading.h"
#include "app/support/AppEvents.h"
#include "app/support/Logging.h"
#include "app/support/PoolJob.h"

#include <QTimer>

namespace minutari::app {

namespace {

constexpr int64_t meetingListLimit = 200;
constexpr int64_t searchLimit = 50;
constexpr int64_t semanticSearchLimit = 30;
constexpr auto semanticSearchQuiet = std::chrono::milliseconds(350);
constexpr int videoNamesBaseline = 70;
constexpr int videoNamesMaxFrames = 320;

// The bookmark list's folder argument: a folder, -2 for the unfiled bookmarks, -1 for all.
constexpr int64_t unfiledBookmarksFilter = -2;
constexpr int64_t allBookmarksFilter = -1;

// Everything the detail view shows of one meeting, read together for a selection.
struct SelectionLoad {
  QList<Segment> segments;
  QList<Tag> tags;
  MeetingSummary summary;
  QList<ActionPoint> actionPoints;
  QList<SpeakerSuggestion> speakerSuggestions;
  QList<CategorySuggestion> categorySuggestions;
  QList<Bookmark> bookmarks;
  QStringList participants;
};

std::string utf8(const QString& text) { return text.toStdString(); }

// Logs a refused change as "<what> failed: <the core's message>"; true when the core accepted it.
bool succeeded(const CoreOutcome& outcome, const QString& what) {
  if (!outcome.ok) qCWarning(lcLibraryModel).noquote() << QStringLiteral("%1 failed: %2").arg(what, outcome.message);
  return outcome.ok;
}

// A copy of `list` with its first element that `matches` edited; none when no element matches.
template <class T, class Match, class Edit>
std::optional<QList<T>> withFirstEdited(const QList<T>& list, Match matches, Edit edit) {
  QList<T> edited = list;
  const auto found = std::ranges::find_if(edited, matches);
  if (found == edited.end()) return std::nullopt;
  edit(*found);
  return edited;
}

}  // namespace

LibraryModel::LibraryModel(QObject* parent)
    : QObject(parent),
      quietDelay_([this](std::chrono::milliseconds delay, std::function<void()> fire) {
        QTimer::singleShot(delay, this, std::move(fire));
      }) {
  // Queued, so a refresh never runs inside the sender's call.
  connect(&AppEvents::instance(), &AppEvents::videoNamesUpdated, this, &LibraryModel::onVideoNamesUpdated,
          Qt::QueuedConnection);
}

LibraryModel::~LibraryModel() = default;

template <class Read, class StillWanted, class Apply>
void LibraryModel::readOffGui(Read read, StillWanted stillWanted, Apply apply) {
  runOnPool(this, std::move(read),
            [stillWanted = std::move(stillWanted), apply = std::move(apply)](auto result) mutable {
              if (stillWanted()) apply(std::move(result));
            });
}

// Published properties the views write.

void LibraryModel::setSelectedMeetingIDs(QSet<QString> ids) {
  publish(selectedMeetingIDs_, std::move(ids), &LibraryModel::selectedMeetingIDsChanged);
}
void LibraryModel::setFilter(LibraryFilter filter) { publish(filter_, std::move(filter), &LibraryModel::filterChanged); }
void LibraryModel::setShowAllStatuses(bool on) { publish(showAllStatuses_, on, &LibraryModel::showAllStatusesChanged); }
void LibraryModel::setSearchQuery(QString query) {
  publish(searchQuery_, std::move(query), &LibraryModel::searchQueryChanged);
}
void LibraryModel::setTranscriptMatchCount(int count) {
  publish(transcriptMatchCount_, count, &LibraryModel::transcriptMatchCountChanged);
}
void LibraryModel::setTranscriptMatchIndex(int index) {
  publish(transcriptMatchIndex_, index, &LibraryModel::transcriptMatchIndexChanged);
}
void LibraryModel::setPendingScrollSegmentID(std::optional<int64_t> segmentID) {
  publish(pendingScrollSegmentID_, segmentID, &LibraryModel::pendingScrollSegmentIDChanged);
}
void LibraryModel::setBookmarkSort(BookmarkSort sort) {
  publish(bookmarkSort_, sort, &LibraryModel::bookmarkSortChanged);
}
void LibraryModel::setWindowActive(bool active) { publish(windowActive_, active, &LibraryModel::windowActiveChanged); }
void LibraryModel::setIsSummarizing(bool summarizing) {
  publish(isSummarizing_, summarizing, &LibraryModel::isSummarizingChanged);
}
void LibraryModel::setLastSummaryError(QString message) {
  publish(lastSummaryError_, std::move(message), &LibraryModel::lastSummaryErrorChanged);
}
void LibraryModel::setPendingSeekMs(std::optional<int64_t> ms) {
  publish(pendingSeekMs_, ms, &LibraryModel::pendingSeekMsChanged);
}

// Meeting list and selection.

QList<Meeting> LibraryModel::listMeetingsForFilter() const {
  if (const auto* folder = filter_.as<LibraryFilter::Folder>()) {
    return materializeMeetings(ffi::library_meetings_in_folder(folder->id, meetingListLimit));
  }
  if (const auto* tag = filter_.as<LibraryFilter::Tag>()) {
    return materializeMeetings(ffi::library_meetings_with_tag(tag->id, meetingListLimit));
  }
  if (const auto* speaker = filter_.as<LibraryFilter::Speaker>()) {
    return materializeMeetings(ffi::library_meetings_with_speaker(utf8(speaker->name), meetingListLimit));
  }
  if (filter_.as<LibraryFilter::Unfiled>()) return materializeMeetings(ffi::library_meetings_in_folder(0, meetingListLimit));
  return materializeMeetings(ffi::library_list_meetings(meetingListLimit));
}

void LibraryModel::keepListedMeetingsSelected() {
  QSet<QString> listed;
  for (const Meeting& meeting : meetings_) listed.insert(meeting.id);
  QSet<QString> kept = selectedMeetingIDs_ & listed;
  if (kept.isEmpty() && selectedMeetingID_) kept.insert(*selectedMeetingID_);
  setSelectedMeetingIDs(std::move(kept));
}

void LibraryModel::refreshMeetings() {
  if (filter_.isBookmarkFilter()) {
    refreshBookmarks();
    // The meeting opened from a bookmark shows what a finished run wrote as well.
    refreshSelectedMeetingParts();
    refreshCounts();
    return;
  }
  QList<Meeting> listed = listMeetingsForFilter();
  listed.removeIf([this](const Meeting& meeting) {
    return (!showAllStatuses_ && meeting.status != QLatin1String("done")) || hidden_.hidesMeeting(meeting.id);
  });
  publish(meetings_, std::move(listed), &LibraryModel::meetingsChanged);
  const int64_t hiddenFailed = std::ranges::count_if(
      hidden_.meetings, [](const Meeting& meeting) { return meeting.status == QLatin1String("failed"); });
  publish(failedCount_, ffi::library_failed_count() - hiddenFailed, &LibraryModel::failedCountChanged);

  const bool stillListed = selectedMeetingID_ && std::ranges::any_of(meetings_, [this](const Meeting& meeting) {
                             return meeting.id == *selectedMeetingID_;
                           });
  const std::optional<QString> previouslySelected = selectedMeetingID_;
  if (!stillListed) {
    publish(selectedMeetingID_, meetings_.isEmpty() ? std::nullopt : std::optional(meetings_.first().id),
            &LibraryModel::selectedMeetingIDChanged);
  }
  keepListedMeetingsSelected();
  refreshSelectedMeetingParts();
  if (selectedMeetingID_ != previouslySelected) loadMovedSelection();
  refreshCounts();
}

void LibraryModel::refreshSelectedMeetingParts() {
  if (!selectedMeetingID_) return;
  const QString meetingID = *selectedMeetingID_;
  refreshSegments(meetingID);
  refreshTagsFor(meetingID);
  refreshSummary(meetingID);
  publish(selectedMeetingActionPoints_, fetchActionPoints(meetingID), &LibraryModel::selectedMeetingActionPointsChanged);
}

// A selection the list moved is read whole here, and a load still running for the meeting selected before
// may no longer land on it.
void LibraryModel::loadMovedSelection() {
  ++loadGeneration_;
  if (selectedMeetingID_) {
    const QString meetingID = *selectedMeetingID_;
    refreshSelectedMeetingBookmarks();
    refreshSpeakerSuggestions(meetingID);
    refreshCategorySuggestions(meetingID);
    publish(videoParticipants_, fetchVideoParticipants(meetingID), &LibraryModel::videoParticipantsChanged);
  }
  publish(isLoadingSegments_, false, &LibraryModel::isLoadingSegmentsChanged);
}

// The listed meeting first: a search result or a cached meeting may be an older copy.
std::optional<Meeting> LibraryModel::meeting(const QString& meetingID) const {
  if (const auto listed = std::ranges::find(meetings_, meetingID, &Meeting::id); listed != meetings_.end()) {
    return *listed;
  }
  const auto found = std::ranges::find_if(searchGroups_,
                                          [&](const SearchResultGroup& group) { return group.meeting.id == meetingID; });
  if (found != searchGroups_.end()) return found->meeting;
  if (const auto cached = meetingCache_.constFind(meetingID); cached != meetingCache_.cend()) return *cached;
  return std::nullopt;
}

void LibraryModel::deleteMeeting(QString meetingID) {
  if (!takeResult(ffi::library_delete_meeting(utf8(meetingID))).ok) return;
  if (isSelected(meetingID)) publish(selectedMeetingID_, std::optional<QString>(), &LibraryModel::selectedMeetingIDChanged);
  QSet<QString> ids = selectedMeetingIDs_;
  ids.remove(meetingID);
  setSelectedMeetingIDs(std::move(ids));
  refreshMeetings();
}

void LibraryModel::setHidden(HiddenItems hidden) {
  hidden_ = std::move(hidden);
  refreshAllFolders();
  leaveUnlistedFolderFilter();
  refreshBookmarkFolders();
  leaveUnlistedBookmarkFolderFilter();
  refreshMeetings();
  if (!searchQuery_.isEmpty()) runSearch();
}

void LibraryModel::renameMeeting(QString meetingID, QString title) {
  if (!takeResult(ffi::library_rename_meeting(utf8(meetingID), utf8(title))).ok) return;
  QList<SearchResultGroup> groups = searchGroups_;
  for (SearchResultGroup& group : groups) {
    if (group.meeting.id == meetingID) group.meeting.title = title;
  }
  publish(searchGroups_, std::move(groups), &LibraryModel::searchGroupsChanged);
  if (const auto cached = meetingCache_.find(meetingID); cached != meetingCache_.end()) cached->title = title;
  refreshMeetings();
}

std::optional<int64_t> LibraryModel::segmentID(int64_t ms) const {
  // A pause after a segment, or the time after the last one, still belongs to it.
  const auto after = std::ranges::upper_bound(segments_, ms, std::less<>(), &Segment::startMs);
  if (after == segments_.begin()) return std::nullopt;
  return std::prev(after)->id;
}

void LibraryModel::refreshBookmarks() {
  int64_t folderFilter = allBookmarksFilter;
  if (const auto* folder = filter_.as<LibraryFilter::BookmarkFolder>()) folderFilter = folder->id;
  if (filter_.as<LibraryFilter::UnfiledBookmarks>()) folderFilter = unfiledBookmarksFilter;
  QList<Bookmark> listed =
      materializeBookmarks(ffi::library_list_bookmarks(folderFilter, static_cast<int64_t>(bookmarkSort_)));
  listed.removeIf([this](const Bookmark& bookmark) { return hidden_.hidesMeeting(bookmark.meetingID); });
  publish(bookmarks_, std::move(listed), &LibraryModel::bookmarksChanged);
}

void LibraryModel::openBookmark(Bookmark bookmark) {
  if (!meeting(bookmark.meetingID)) {
    if (std::optional<Meeting> fetched = fetchMeeting(bookmark.meetingID)) meetingCache_.insert(fetched->id, *fetched);
  }
  setPendingScrollSegmentID(bookmark.segmentID);
  setPendingSeekMs(bookmark.startMs);
  selectMeeting(bookmark.meetingID);
}

void LibraryModel::moveBookmark(int64_t bookmarkID, std::optional<int64_t> folderID) {
  if (!succeeded(takeResult(ffi::library_move_bookmark(bookmarkID, folderID.value_or(0))),
                 QStringLiteral("library_move_bookmark"))) {
    return;
  }
  refreshCounts();
  if (filter_.isBookmarkFilter()) refreshBookmarks();
}

void LibraryModel::deleteBookmark(const Bookmark& bookmark) {
  if (!succeeded(takeResult(ffi::library_delete_bookmark(bookmark.id)), QStringLiteral("library_delete_bookmark"))) return;
  QList<Bookmark> kept = bookmarks_;
  kept.removeIf([&](const Bookmark& listed) { return listed.id == bookmark.id; });
  publish(bookmarks_, std::move(kept), &LibraryModel::bookmarksChanged);
  refreshCounts();
  refreshSelectedMeetingBookmarks();
}

void LibraryModel::updateBookmarkNote(int64_t bookmarkID, const QString& note) {
  if (!succeeded(takeResult(ffi::library_update_bookmark_note(bookmarkID, utf8(note))),
                 QStringLiteral("library_update_bookmark_note"))) {
    return;
  }
  if (auto edited = withFirstEdited(bookmarks_, [&](const Bookmark& listed) { return listed.id == bookmarkID; },
                                    [&](Bookmark& listed) { listed.note = note.trimmed(); })) {
    publish(bookmarks_, std::move(*edited), &LibraryModel::bookmarksChanged);
  }
}

void LibraryModel::clearSelectedMeeting() {
  publish(segments_, {}, &LibraryModel::segmentsChanged);
  publish(selectedMeetingTags_, {}, &LibraryModel::selectedMeetingTagsChanged);
  publish(selectedMeetingSummary_, {}, &LibraryModel::selectedMeetingSummaryChanged);
  publish(selectedMeetingSummarySource_, {}, &LibraryModel::selectedMeetingSummarySourceChanged);
  publish(selectedMeetingActionPoints_, {}, &LibraryModel::selectedMeetingActionPointsChanged);
  publish(selectedMeetingBookmarks_, {}, &LibraryModel::selectedMeetingBookmarksChanged);
  publish(speakerSuggestions_, {}, &LibraryModel::speakerSuggestionsChanged);
  publish(videoParticipants_, {}, &LibraryModel::videoParticipantsChanged);
  publish(categorySuggestions_, {}, &LibraryModel::categorySuggestionsChanged);
  publish(lastSummaryError_, {}, &LibraryModel::lastSummaryErrorChanged);
  publish(isLoadingSegments_, true, &LibraryModel::isLoadingSegmentsChanged);
  setTranscriptMatchCount(0);
  setTranscriptMatchIndex(0);
}

void LibraryModel::selectMeeting(QString meetingID) {
  publish(selectedMeetingID_, std::optional(meetingID), &LibraryModel::selectedMeetingIDChanged);
  setSelectedMeetingIDs({meetingID});
  const int generation = ++loadGeneration_;
  clearSelectedMeeting();
  startSelectionLoad(meetingID, generation);
}

void LibraryModel::startSelectionLoad(const QString& meetingID, int generation) {
  readOffGui(
      [meetingID] {
        SelectionLoad load;
        load.segments = fetchSegments(meetingID);
        load.tags = fetchTags(meetingID);
        load.summary = fetchSummary(meetingID);
        load.actionPoints = fetchActionPoints(meetingID);
        load.speakerSuggestions = fetchSpeakerSuggestions(meetingID);
        load.categorySuggestions = fetchCategorySuggestions(meetingID);
        load.bookmarks = fetchBookmarks(meetingID);
        load.participants = fetchVideoParticipants(meetingID);
        return load;
      },
      [this, generation] { return generation == loadGeneration_; },
      [this](SelectionLoad load) {
        publish(segments_, std::move(load.segments), &LibraryModel::segmentsChanged);
        publish(selectedMeetingTags_, std::move(load.tags), &LibraryModel::selectedMeetingTagsChanged);
        publish(selectedMeetingSummary_, std::move(load.summary.text), &LibraryModel::selectedMeetingSummaryChanged);
        publish(selectedMeetingSummarySource_, std::move(load.summary.source),
                &LibraryModel::selectedMeetingSummarySourceChanged);
        publish(selectedMeetingActionPoints_, std::move(load.actionPoints),
                &LibraryModel::selectedMeetingActionPointsChanged);
        publish(speakerSuggestions_, std::move(load.speakerSuggestions), &LibraryModel::speakerSuggestionsChanged);
        publish(categorySuggestions_, std::move(load.categorySuggestions), &LibraryModel::categorySuggestionsChanged);
        publish(selectedMeetingBookmarks_, std::move(load.bookmarks), &LibraryModel::selectedMeetingBookmarksChanged);
        publish(videoParticipants_, std::move(load.participants), &LibraryModel::videoParticipantsChanged);
        publish(isLoadingSegments_, false, &LibraryModel::isLoadingSegmentsChanged);
      });
}

// Sidebar lists and counts.

void LibraryModel::refreshCounts() {
  SidebarCountRows rows = readSidebarCountRows();
  for (const MeetingCountShare& share : hidden_.meetingCountShares) leaveOut(rows, share);
  const FolderCountRows& folders = rows.folders;
  publish(folderCounts_, allFolders_.isEmpty() ? folders.direct : rolledUpCounts(folders.direct, allFolders_),
          &LibraryModel::folderCountsChanged);
  publish(unfiledCount_, folders.unfiled, &LibraryModel::unfiledCountChanged);
  publish(allCount_, folders.total, &LibraryModel::allCountChanged);
  publish(tagCounts_, std::move(rows.tags), &LibraryModel::tagCountsChanged);
  publish(speakers_, std::move(rows.speakers), &LibraryModel::speakersChanged);
  publish(bookmarkFolderCounts_, std::move(rows.bookmarkFolders.direct), &LibraryModel::bookmarkFolderCountsChanged);
  publish(unfiledBookmarksCount_, rows.bookmarkFolders.unfiled, &LibraryModel::unfiledBookmarksCountChanged);
  publish(allBookmarksCount_, rows.bookmarkFolders.total, &LibraryModel::allBookmarksCountChanged);
  refreshSpeakerColors();
}

void LibraryModel::refreshAllFolders() {
  QList<Folder> listed = takeList(ffi::library_list_folders(), folderOf);
  listed.removeIf([this](const Folder& folder) { return hidden_.folders.contains(folder.id); });
  publish(allFolders_, std::move(listed), &LibraryModel::allFoldersChanged);
}

void LibraryModel::refreshBookmarkFolders() {
  QList<BookmarkFolder> listed = takeList(ffi::library_list_bookmark_folders(), bookmarkFolderOf);
  listed.removeIf([this](const BookmarkFolder& folder) { return hidden_.bookmarkFolders.contains(folder.id); });
  publish(allBookmarkFolders_, std::move(listed), &LibraryModel::allBookmarkFoldersChanged);
  forgetUnlistedBookmarkFolder();
}

// A quick bookmark into a folder that no longer exists would be refused by the core and lost.
void LibraryModel::forgetUnlistedBookmarkFolder() {
  if (!lastBookmarkFolderID_) return;
  const bool listed = std::ranges::any_of(
      allBookmarkFolders_, [this](const BookmarkFolder& folder) { return folder.id == *lastBookmarkFolderID_; });
  if (!listed) lastBookmarkFolderID_.reset();
}

void LibraryModel::refreshAllTags() {
  publish(allTags_, fetchAllTags(), &LibraryModel::allTagsChanged);
}

// Folder edits.

bool LibraryModel::createFolder(const QString& name, std::optional<int64_t> parentID) {
  if (!succeeded(takeResult(ffi::library_create_folder(utf8(name), parentID.value_or(0))),
                 QStringLiteral("library_create_folder"))) {
    return false;
  }
  refreshAllFolders();
  return true;
}

bool LibraryModel::createBookmarkFolder(const QString& name, std::optional<int64_t> parentID) {
  if (!succeeded(takeResult(ffi::library_create_bookmark_folder(utf8(name), parentID.value_or(0))),
                 QStringLiteral("library_create_bookmark_folder"))) {
    return false;
  }
  refreshBookmarkFolders();
  refreshCounts();
  return true;
}

void LibraryModel::renameFolder(const Folder& folder, const QString& name) {
  const QString trimmed = trimSpacesAndTabs(name);
  if (trimmed.isEmpty()) return;
  if (succeeded(takeResult(ffi::library_rename_folder(folder.id, utf8(trimmed))), QStringLiteral("rename folder"))) {
    refreshAllFolders();
  }
}

void LibraryModel::renameBookmarkFolder(const BookmarkFolder& folder, const QString& name) {
  const QString trimmed = trimSpacesAndTabs(name);
  if (trimmed.isEmpty()) return;
  if (succeeded(takeResult(ffi::library_rename_bookmark_folder(folder.id, utf8(trimmed))),
                QStringLiteral("rename bookmark folder"))) {
    refreshBookmarkFolders();
  }
}

bool LibraryModel::moveFolder(const Folder& folder, std::optional<int64_t> parentID) {
  if (parentID == folder.id) return false;
  if (!succeeded(takeResult(ffi::library_move_folder(folder.id, parentID.value_or(0))), QStringLiteral("move folder"))) {
    return false;
  }
  refreshAllFolders();
  refreshMeetings();
  return true;
}

void LibraryModel::deleteFolder(Folder folder) {
  if (!takeResult(ffi::library_delete_folder(folder.id)).ok) return;
  if (const auto* shown = filter_.as<LibraryFilter::Folder>(); shown && shown->id == folder.id) {
    setFilter(LibraryFilter::all());
  }
  refreshAllFolders();
  leaveUnlistedFolderFilter();
  refreshMeetings();
}

// The folder shown may have gone with a removed folder as its descendant.
void LibraryModel::leaveUnlistedFolderFilter() {
  const auto* shown = filter_.as<LibraryFilter::Folder>();
  if (shown && std::ranges::find(allFolders_, shown->id, &Folder::id) == allFolders_.end()) {
    setFilter(LibraryFilter::all());
  }
}

void LibraryModel::leaveUnlistedBookmarkFolderFilter() {
  const auto* shown = filter_.as<LibraryFilter::BookmarkFolder>();
  if (shown && std::ranges::find(allBookmarkFolders_, shown->id, &BookmarkFolder::id) == allBookmarkFolders_.end()) {
    setFilter(LibraryFilter::allBookmarks());
  }
}

void LibraryModel::deleteBookmarkFolder(BookmarkFolder folder) {
  if (!takeResult(ffi::library_delete_bookmark_folder(folder.id)).ok) return;
  if (const auto* shown = filter_.as<LibraryFilter::BookmarkFolder>(); shown && shown->id == folder.id) {
    setFilter(LibraryFilter::allBookmarks());
  }
  refreshBookmarkFolders();
  leaveUnlistedBookmarkFolderFilter();
  refreshCounts();
  if (filter_.isBookmarkFilter()) refreshBookmarks();
}

void LibraryModel::deleteFailedMeetings() {
  const CoreOutcome outcome = takeResult(ffi::library_delete_failed_meetings());
  if (!outcome.ok) return;
  qCInfo(lcLibraryModel).noquote() << QStringLiteral("cleared %1 failed meetings").arg(outcome.message);
  refreshMeetings();
}

void LibraryModel::retranscribe(const QString& meetingID) {
  succeeded(takeResult(ffi::transcribe_meeting(utf8(meetingID))), QStringLiteral("retranscribe(%1)").arg(meetingID));
}

// Single parts of the selected meeting.

void LibraryModel::refreshSegments(const QString& meetingID) {
  publish(segments_, fetchSegments(meetingID), &LibraryModel::segmentsChanged);
}

void LibraryModel::refreshTagsFor(const QString& meetingID) {
  publish(selectedMeetingTags_, fetchTags(meetingID), &LibraryModel::selectedMeetingTagsChanged);
}

void LibraryModel::refreshSummary(const QString& meetingID) {
  MeetingSummary summary = fetchSummary(meetingID);
  publish(selectedMeetingSummary_, std::move(summary.text), &LibraryModel::selectedMeetingSummaryChanged);
  publish(selectedMeetingSummarySource_, std::move(summary.source), &LibraryModel::selectedMeetingSummarySourceChanged);
}

void LibraryModel::refreshSpeakerColors() {
  SpeakerColors colors;
  for (const auto& [name, color] : takeList(ffi::library_list_speaker_colors(), [](const ffi::SpeakerColorFfiRef& row) {
         return std::pair(toQString(row.name()), toQString(row.color_hex()));
       })) {
    colors.insert(name, color);
  }
  publish(speakerColors_, std::move(colors), &LibraryModel::speakerColorsChanged);
}

void LibraryModel::refreshSelectedMeetingBookmarks() {
  publish(selectedMeetingBookmarks_, selectedMeetingID_ ? fetchBookmarks(*selectedMeetingID_) : QList<Bookmark>(),
          &LibraryModel::selectedMeetingBookmarksChanged);
}

void LibraryModel::refreshSpeakerSuggestions(const QString& meetingID) {
  if (isSelected(meetingID)) {
    publish(speakerSuggestions_, fetchSpeakerSuggestions(meetingID), &LibraryModel::speakerSuggestionsChanged);
  }
}

void LibraryModel::refreshCategorySuggestions(const QString& meetingID) {
  if (isSelected(meetingID)) {
    publish(categorySuggestions_, fetchCategorySuggestions(meetingID), &LibraryModel::categorySuggestionsChanged);
  }
}

void LibraryModel::refreshSpeakerSuggestions() {
  if (!selectedMeetingID_) return;
  const QString meetingID = *selectedMeetingID_;
  readOffGui([meetingID] { return std::pair(fetchSpeakerSuggestions(meetingID), fetchVideoParticipants(meetingID)); },
             [this, meetingID] { return isSelected(meetingID); },
             [this](std::pair<QList<SpeakerSuggestion>, QStringList> read) {
               publish(speakerSuggestions_, std::move(read.first), &LibraryModel::speakerSuggestionsChanged);
               publish(videoParticipants_, std::move(read.second), &LibraryModel::videoParticipantsChanged);
             });
}

// Search.

void LibraryModel::cancelSemanticSearch() {
  if (semanticSearchTask_) semanticSearchTask_->store(true);
}

void LibraryModel::runSearch() {
  const QString query = trimSpacesAndTabs(searchQuery_);
  cancelSemanticSearch();
  if (query.isEmpty()) {
    publish(searchGroups_, {}, &LibraryModel::searchGroupsChanged);
    publish(highlightTerms_, {}, &LibraryModel::highlightTermsChanged);
    setTranscriptMatchCount(0);
    setTranscriptMatchIndex(0);
    return;
  }
  publish(highlightTerms_, highlightTokens(query), &LibraryModel::highlightTermsChanged);
  QList<SearchResultGroup> groups =
      keywordGroups(takeList(ffi::library_search_meetings(utf8(query), searchLimit), searchGroupOf),
                    takeList(ffi::library_search(utf8(query), searchLimit), keywordHitOf), fetchMeeting);
  publishSearchGroups(std::move(groups));
  scheduleSemanticSearch(query);
}

void LibraryModel::scheduleSemanticSearch(const QString& query) {
  if (!ffi::settings_semantic_search_enabled()) return;
  QSet<int64_t> shown;
  for (const SearchResultGroup& group : searchGroups_) {
    for (const SearchHit& hit : group.snippets) shown.insert(hit.id);
  }
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  semanticSearchTask_ = cancelled;
  quietDelay_(semanticSearchQuiet, [this, guard = QPointer(this), cancelled, query, shown] {
    if (!guard || cancelled->load()) return;
    readOffGui(
        [cancelled, query]() -> std::optional<QList<SearchHit>> {
          QList<SearchHit> hits = takeList(ffi::library_semantic_search(utf8(query), semanticSearchLimit), semanticHitOf);
          if (cancelled->load()) return std::nullopt;
          return hits;
        },
        // A newer search may have started while this result waited for the GUI thread.
        [cancelled] { return !cancelled->load(); },
        [this, query, shown](const std::optional<QList<SearchHit>>& hits) {
          if (hits) mergeSemanticHits(*hits, query, shown);
        });
  });
}

void LibraryModel::mergeSemanticHits(const QList<SearchHit>& hits, const QString& query, const QSet<int64_t>& shown) {
  if (trimSpacesAndTabs(searchQuery_) != query) return;
  if (auto merged = withSemanticHits(searchGroups_, hits, shown, fetchMeeting)) {
    publishSearchGroups(std::move(*merged));
  }
}

void LibraryModel::publishSearchGroups(QList<SearchResultGroup> groups) {
  groups.removeIf([this](const SearchResultGroup& group) { return hidden_.hidesMeeting(group.meeting.id); });
  publish(searchGroups_, std::move(groups), &LibraryModel::searchGroupsChanged);
}

void LibraryModel::clearSearch() {
  setSearchQuery({});
  publish(searchGroups_, {}, &LibraryModel::searchGroupsChanged);
  publish(highlightTerms_, {}, &LibraryModel::highlightTermsChanged);
  setPendingScrollSegmentID(std::nullopt);
  setTranscriptMatchCount(0);
  setTranscriptMatchIndex(0);
}

// Tags, speakers and suggestions.

bool LibraryModel::addTag(const QString& name) {
  if (!selectedMeetingID_) return false;
  const QString meetingID = *selectedMeetingID_;
  if (!succeeded(takeResult(ffi::library_add_tag(utf8(meetingID), utf8(name))), QStringLiteral("library_add_tag"))) {
    return false;
  }
  refreshAfterTagChange(meetingID);
  return true;
}

void LibraryModel::removeTag(const Tag& tag) {
  if (!selectedMeetingID_) return;
  const QString meetingID = *selectedMeetingID_;
  if (!succeeded(takeResult(ffi::library_remove_tag(utf8(meetingID), tag.id)), QStringLiteral("library_remove_tag"))) {
    return;
  }
  refreshAfterTagChange(meetingID);
}

// The meeting's tags, the library's and the sidebar's counts of each.
void LibraryModel::refreshAfterTagChange(const QString& meetingID) {
  refreshTagsFor(meetingID);
  refreshAllTags();
  refreshCounts();
}

void LibraryModel::setSpeakerColor(const QString& speaker, const QString& hex) {
  if (!succeeded(takeResult(ffi::library_set_speaker_color(utf8(speaker), utf8(hex))),
                 QStringLiteral("set speaker color"))) {
    return;
  }
  SpeakerColors colors = speakerColors_;
  colors.insert(speaker, hex);
  publish(speakerColors_, std::move(colors), &LibraryModel::speakerColorsChanged);
}

void LibraryModel::clearSpeakerColor(const QString& speaker) {
  if (!succeeded(takeResult(ffi::library_clear_speaker_color(utf8(speaker))), QStringLiteral("clear speaker color"))) {
    return;
  }
  SpeakerColors colors = speakerColors_;
  colors.remove(speaker);
  publish(speakerColors_, std::move(colors), &LibraryModel::speakerColorsChanged);
}

void LibraryModel::renameSpeaker(const QString& meetingID, const QString& from, const QString& to) {
  const QString name = trimBlanks(to);
  if (name.isEmpty() || name == from) return;
  if (!succeeded(takeResult(ffi::library_rename_speaker(utf8(meetingID), utf8(from), utf8(name))),
                 QStringLiteral("rename speaker"))) {
    return;
  }
  if (isSelected(meetingID)) reloadSegmentsAfterRename(meetingID);
  // The sidebar lists speakers with their meeting counts.
  refreshCounts();
}

void LibraryModel::reloadSegmentsAfterRename(const QString& meetingID) {
  readOffGui([meetingID] { return fetchSegments(meetingID); }, [this, meetingID] { return isSelected(meetingID); },
             [this](QList<Segment> segments) { publish(segments_, std::move(segments), &LibraryModel::segmentsChanged); });
}

void LibraryModel::recognizeNamesFromVideo(const Meeting& meeting) {
  if (meeting.windowPath.isEmpty() || videoNamesBusy_) return;
  publish(videoNamesBusy_, true, &LibraryModel::videoNamesBusyChanged);
  videoNameReading().attribute(meeting.id, meeting.windowPath, videoNamesBaseline, videoNamesMaxFrames,
                               [guard = QPointer(this), meetingID = meeting.id](std::optional<int> storedNames) {
                                 if (guard) guard->finishVideoNames(meetingID, storedNames);
                               });
}

// Each run replaces the meeting's participants, even when it names nobody, so they are read again after
// every run that got through; the transcript changes only when names were applied.
void LibraryModel::finishVideoNames(const QString& meetingID, std::optional<int> storedNames) {
  publish(videoNamesBusy_, false, &LibraryModel::videoNamesBusyChanged);
  if (!storedNames || !isSelected(meetingID)) return;
  refreshSpeakerSuggestions();
  if (*storedNames > 0) refreshSegments(meetingID);
}

void LibraryModel::onVideoNamesUpdated(const QString& meetingID) {
  if (!isSelected(meetingID)) return;
  refreshSpeakerSuggestions();
  refreshSegments(meetingID);
}

bool LibraryModel::acceptOneSpeakerSuggestion(const SpeakerSuggestion& suggestion) {
  return succeeded(takeResult(ffi::library_accept_speaker_suggestion(suggestion.id)),
                   QStringLiteral("accept speaker suggestion"));
}

void LibraryModel::acceptSpeakerSuggestion(const SpeakerSuggestion& suggestion) {
  if (!acceptOneSpeakerSuggestion(suggestion)) return;
  refreshSegments(suggestion.meetingID);
  refreshSpeakerSuggestions(suggestion.meetingID);
}

// Every suggestion is tried, also after a refusal; the meeting is read again once.
void LibraryModel::acceptAllSpeakerSuggestions() {
  if (speakerSuggestions_.isEmpty()) return;
  const QList<SpeakerSuggestion> suggestions = speakerSuggestions_;
  for (const SpeakerSuggestion& suggestion : suggestions) acceptOneSpeakerSuggestion(suggestion);
  const QString meetingID = suggestions.first().meetingID;
  refreshSegments(meetingID);
  refreshSpeakerSuggestions(meetingID);
}

void LibraryModel::dismissSpeakerSuggestion(const SpeakerSuggestion& suggestion) {
  if (!succeeded(takeResult(ffi::library_dismiss_speaker_suggestion(suggestion.id)),
                 QStringLiteral("dismiss speaker suggestion"))) {
    return;
  }
  refreshSpeakerSuggestions(suggestion.meetingID);
}

bool LibraryModel::acceptOneCategorySuggestion(const CategorySuggestion& suggestion) {
  return succeeded(takeResult(ffi::library_accept_category_suggestion(suggestion.id)),
                   QStringLiteral("accept category suggestion"));
}

void LibraryModel::acceptCategorySuggestion(CategorySuggestion suggestion) {
  if (!acceptOneCategorySuggestion(suggestion)) return;
  const bool folder = suggestion.kind == QLatin1String("folder");
  reloadAfterCategoriesAccepted(suggestion.meetingID, !folder, folder);
}

void LibraryModel::acceptAllCategorySuggestions() {
  if (categorySuggestions_.isEmpty()) return;
  const QList<CategorySuggestion> suggestions = categorySuggestions_;
  bool tags = false;
  bool folders = false;
  for (const CategorySuggestion& suggestion : suggestions) {
    if (!acceptOneCategorySuggestion(suggestion)) continue;
    (suggestion.kind == QLatin1String("folder") ? folders : tags) = true;
  }
  reloadAfterCategoriesAccepted(suggestions.first().meetingID, tags, folders);
}

// An accepted tag changes the meeting's tags and the library's; a folder moves the meeting in the list.
void LibraryModel::reloadAfterCategoriesAccepted(const QString& meetingID, bool tags, bool folders) {
  if (tags) {
    refreshTagsFor(meetingID);
    refreshAllTags();
  }
  if (folders) refreshMeetings();
  refreshCounts();
  refreshCategorySuggestions(meetingID);
}

void LibraryModel::dismissCategorySuggestion(const CategorySuggestion& suggestion) {
  if (!succeeded(takeResult(ffi::library_dismiss_category_suggestion(suggestion.id)),
                 QStringLiteral("dismiss category suggestion"))) {
    return;
  }
  refreshCategorySuggestions(suggestion.meetingID);
}

// Summary and action points.

// The summary itself is written later by the core's worker; only a refusal is known here.
void LibraryModel::resummarize(const QString& meetingID) {
  setLastSummaryError({});
  setIsSummarizing(true);
  const CoreOutcome outcome = takeResult(ffi::library_summarize(utf8(meetingID)));
  if (outcome.ok) return;
  setLastSummaryError(outcome.message);
  setIsSummarizing(false);
  succeeded(outcome, QStringLiteral("library_summarize(%1)").arg(meetingID));
}

// The new state comes from the value handed in, so a stale one stores the same state again.
void LibraryModel::toggleActionPointDone(const ActionPoint& point) {
  const bool done = !point.done;
  if (!succeeded(takeResult(ffi::library_action_point_set_done(point.id, done)),
                 QStringLiteral("library_action_point_set_done"))) {
    return;
  }
  editListedActionPoint(point, [done](ActionPoint& listed) { listed.done = done; });
}

void LibraryModel::attachReminderID(const QString& reminderID, const ActionPoint& point) {
  if (!succeeded(takeResult(ffi::library_action_point_set_reminder(point.id, utf8(reminderID))),
                 QStringLiteral("library_action_point_set_reminder"))) {
    return;
  }
  editListedActionPoint(point, [&reminderID](ActionPoint& listed) { listed.reminderID = reminderID; });
}

// Only an action point still listed exactly as handed in changes; a reloaded one keeps what the core said.
void LibraryModel::editListedActionPoint(const ActionPoint& point, const std::function<void(ActionPoint&)>& edit) {
  if (auto edited = withFirstEdited(selectedMeetingActionPoints_, [&](const ActionPoint& listed) { return listed == point; },
                                    edit)) {
    publish(selectedMeetingActionPoints_, std::move(*edited), &LibraryModel::selectedMeetingActionPointsChanged);
  }
}

}  // namespace minutari::app
