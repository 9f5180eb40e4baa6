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
    refreshCounts();
    return;
  }
  QList<Meeting> listed = listMeetingsForFilter();
  if (!showAllStatuses_) {
    listed.removeIf([](const Meeting& meeting) { return meeting.status != QLatin1String("done"); });
  }
  publish(meetings_, std::move(listed), &LibraryModel::meetingsChanged);
  publish(failedCount_, ffi::library_failed_count(), &LibraryModel::failedCountChanged);

  const bool stillListed = selectedMeetingID_ && std::ranges::any_of(meetings_, [this](const Meeting& meeting) {
                             return meeting.id == *selectedMeetingID_;
                           });
  if (!stillListed) {
    publish(selectedMeetingID_, meetings_.isEmpty() ? std::nullopt : std::optional(meetings_.first().id),
            &LibraryModel::selectedMeetingIDChanged);
  }
  keepListedMeetingsSelected();
  if (selectedMeetingID_) {
    const QString meetingID = *selectedMeetingID_;
    refreshSegments(meetingID);
    refreshTagsFor(meetingID);
    refreshSummary(meetingID);
    publish(selectedMeetingActionPoints_, fetchActionPoints(meetingID),
            &LibraryModel::selectedMeetingActionPointsChanged);
  }
  refreshCounts();
}

void LibraryModel::refreshBookmarks() {
  int64_t folderFilter = allBookmarksFilter;
  if (const auto* folder = filter_.as<LibraryFilter::BookmarkFolder>()) folderFilter = folder->id;
  if (filter_.as<LibraryFilter::UnfiledBookmarks>()) folderFilter = unfiledBookmarksFilter;
  publish(bookmarks_, materializeBookmarks(ffi::library_list_bookmarks(folderFilter, static_cast<int64_t>(bookmarkSort_))),
          &LibraryModel::bookmarksChanged);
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

void LibraryModel::selectMeeting(const QString& meetingID) {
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
  const FolderCountRows folders = readFolderCountRows(ffi::library_folder_counts());
  publish(folderCounts_, allFolders_.isEmpty() ? folders.direct : rolledUpCounts(folders.direct, allFolders_),
          &LibraryModel::folderCountsChanged);
  publish(unfiledCount_, folders.unfiled, &LibraryModel::unfiledCountChanged);
  publish(allCount_, folders.total, &LibraryModel::allCountChanged);

  Counts tags;
  for (const auto& [tagID, count] : takeList(ffi::library_tag_counts(), [](const ffi::TagCountFfiRef& row) {
         return std::pair(row.tag_id(), row.count());
       })) {
    tags.insert(tagID, count);
  }
  publish(tagCounts_, std::move(tags), &LibraryModel::tagCountsChanged);
  publish(speakers_, takeList(ffi::library_list_speakers(), speakerCountOf), &LibraryModel::speakersChanged);

  FolderCountRows bookmarkFolders = readFolderCountRows(ffi::library_bookmark_folder_counts());
  publish(bookmarkFolderCounts_, std::move(bookmarkFolders.direct), &LibraryModel::bookmarkFolderCountsChanged);
  publish(unfiledBookmarksCount_, bookmarkFolders.unfiled, &LibraryModel::unfiledBookmarksCountChanged);
  publish(allBookmarksCount_, bookmarkFolders.total, &LibraryModel::allBookmarksCountChanged);
  refreshSpeakerColors();
}

void LibraryModel::refreshAllFolders() {
  publish(allFolders_, takeList(ffi::library_list_folders(), folderOf), &LibraryModel::allFoldersChanged);
}

void LibraryModel::refreshBookmarkFolders() {
  publish(allBookmarkFolders_, takeList(ffi::library_list_bookmark_folders(), bookmarkFolderOf),
          &LibraryModel::allBookmarkFoldersChanged);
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
  publish(allTags_, takeList(ffi::library_list_tags(), tagOf), &LibraryModel::allTagsChanged);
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

void LibraryModel::moveFolder(const Folder& folder, std::optional<int64_t> parentID) {
  if (parentID == folder.id) return;
  if (succeeded(takeResult(ffi::library_move_folder(folder.id, parentID.value_or(0))), QStringLiteral("move folder"))) {
    refreshAllFolders();
    refreshMeetings();
  }
}

void LibraryModel::deleteFolder(const Folder& folder) {
  if (!takeResult(ffi::library_delete_folder(folder.id)).ok) return;
  if (filter_ == LibraryFilter::folder(folder.id)) setFilter(LibraryFilter::all());
  refreshAllFolders();
  refreshMeetings();
}

void LibraryModel::deleteBookmarkFolder(const BookmarkFolder& folder) {
  if (!takeResult(ffi::library_delete_bookmark_folder(folder.id)).ok) return;
  if (filter_ == LibraryFilter::bookmarkFolder(folder.id)) setFilter(LibraryFilter::allBookmarks());
  refreshBookmarkFolders();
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
  publish(searchGroups_, std::move(groups), &LibraryModel::searchGroupsChanged);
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
        [] { return true; },
        [this, query, shown](const std::optional<QList<SearchHit>>& hits) {
          if (hits) mergeSemanticHits(*hits, query, shown);
        });
  });
}

void LibraryModel::mergeSemanticHits(const QList<SearchHit>& hits, const QString& query, const QSet<int64_t>& shown) {
  if (trimSpacesAndTabs(searchQuery_) != query) return;
  if (auto merged = withSemanticHits(searchGroups_, hits, shown, fetchMeeting)) {
    publish(searchGroups_, std::move(*merged), &LibraryModel::searchGroupsChanged);
  }
}

void LibraryModel::clearSearch() {
  setSearchQuery({});
  publish(searchGroups_, {}, &LibraryModel::searchGroupsChanged);
  publish(highlightTerms_, {}, &LibraryModel::highlightTermsChanged);
  setPendingScrollSegmentID(std::nullopt);
  setTranscriptMatchCount(0);
  setTranscriptMatchIndex(0);
}

// Speakers.

void LibraryModel::renameSpeaker(const QString& meetingID, const QString& from, const QString& to) {
  const QString name = trimBlanks(to);
  if (name.isEmpty() || name == from) return;
  if (!succeeded(takeResult(ffi::library_rename_speaker(utf8(meetingID), utf8(from), utf8(name))),
                 QStringLiteral("rename speaker"))) {
    return;
  }
  if (isSelected(meetingID)) reloadSegmentsAfterRename(meetingID);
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

}  // namespace minutari::app
