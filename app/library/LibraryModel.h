#pragma once

// The library window's model: the meeting list of the browser's filter, the selected meeting with
// everything the detail view shows of it, the search results, the sidebar's folders, tags, speakers and
// counts. It lives on the GUI thread; reads that may be slow run on the pool and are applied here only
// while the state they were started for still holds.

#include "app/library/LibraryTypes.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace minutari::app {

class LibraryModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QList<Meeting> meetings READ meetings NOTIFY meetingsChanged)
  Q_PROPERTY(std::optional<QString> selectedMeetingID READ selectedMeetingID NOTIFY selectedMeetingIDChanged)
  Q_PROPERTY(QSet<QString> selectedMeetingIDs READ selectedMeetingIDs WRITE setSelectedMeetingIDs NOTIFY
                 selectedMeetingIDsChanged)
  Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY windowActiveChanged)
  Q_PROPERTY(LibraryFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
  Q_PROPERTY(bool showAllStatuses READ showAllStatuses WRITE setShowAllStatuses NOTIFY showAllStatusesChanged)
  Q_PROPERTY(int64_t failedCount READ failedCount NOTIFY failedCountChanged)
  Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
  Q_PROPERTY(QList<SearchResultGroup> searchGroups READ searchGroups NOTIFY searchGroupsChanged)
  Q_PROPERTY(QStringList highlightTerms READ highlightTerms NOTIFY highlightTermsChanged)
  Q_PROPERTY(int transcriptMatchCount READ transcriptMatchCount WRITE setTranscriptMatchCount NOTIFY
                 transcriptMatchCountChanged)
  Q_PROPERTY(int transcriptMatchIndex READ transcriptMatchIndex WRITE setTranscriptMatchIndex NOTIFY
                 transcriptMatchIndexChanged)
  Q_PROPERTY(std::optional<int64_t> pendingScrollSegmentID READ pendingScrollSegmentID WRITE
                 setPendingScrollSegmentID NOTIFY pendingScrollSegmentIDChanged)
  Q_PROPERTY(bool isSummarizing READ isSummarizing WRITE setIsSummarizing NOTIFY isSummarizingChanged)
  Q_PROPERTY(QString lastSummaryError READ lastSummaryError WRITE setLastSummaryError NOTIFY lastSummaryErrorChanged)
  Q_PROPERTY(bool videoNamesBusy READ videoNamesBusy NOTIFY videoNamesBusyChanged)
  Q_PROPERTY(QList<Segment> segments READ segments NOTIFY segmentsChanged)
  Q_PROPERTY(bool isLoadingSegments READ isLoadingSegments NOTIFY isLoadingSegmentsChanged)
  Q_PROPERTY(QList<Tag> selectedMeetingTags READ selectedMeetingTags NOTIFY selectedMeetingTagsChanged)
  Q_PROPERTY(QString selectedMeetingSummary READ selectedMeetingSummary NOTIFY selectedMeetingSummaryChanged)
  Q_PROPERTY(QString selectedMeetingSummarySource READ selectedMeetingSummarySource NOTIFY
                 selectedMeetingSummarySourceChanged)
  Q_PROPERTY(QList<ActionPoint> selectedMeetingActionPoints READ selectedMeetingActionPoints NOTIFY
                 selectedMeetingActionPointsChanged)
  Q_PROPERTY(QList<SpeakerSuggestion> speakerSuggestions READ speakerSuggestions NOTIFY speakerSuggestionsChanged)
  Q_PROPERTY(QList<CategorySuggestion> categorySuggestions READ categorySuggestions NOTIFY
                 categorySuggestionsChanged)
  Q_PROPERTY(QList<Bookmark> selectedMeetingBookmarks READ selectedMeetingBookmarks NOTIFY
                 selectedMeetingBookmarksChanged)
  Q_PROPERTY(QStringList videoParticipants READ videoParticipants NOTIFY videoParticipantsChanged)
  Q_PROPERTY(QList<Folder> allFolders READ allFolders NOTIFY allFoldersChanged)
  Q_PROPERTY(QList<BookmarkFolder> allBookmarkFolders READ allBookmarkFolders NOTIFY allBookmarkFoldersChanged)
  Q_PROPERTY(QList<Tag> allTags READ allTags NOTIFY allTagsChanged)
  Q_PROPERTY(Counts folderCounts READ folderCounts NOTIFY folderCountsChanged)
  Q_PROPERTY(int64_t unfiledCount READ unfiledCount NOTIFY unfiledCountChanged)
  Q_PROPERTY(int64_t allCount READ allCount NOTIFY allCountChanged)
  Q_PROPERTY(Counts tagCounts READ tagCounts NOTIFY tagCountsChanged)
  Q_PROPERTY(QList<SpeakerCount> speakers READ speakers NOTIFY speakersChanged)
  Q_PROPERTY(Counts bookmarkFolderCounts READ bookmarkFolderCounts NOTIFY bookmarkFolderCountsChanged)
  Q_PROPERTY(int64_t unfiledBookmarksCount READ unfiledBookmarksCount NOTIFY unfiledBookmarksCountChanged)
  Q_PROPERTY(int64_t allBookmarksCount READ allBookmarksCount NOTIFY allBookmarksCountChanged)
  Q_PROPERTY(SpeakerColors speakerColors READ speakerColors NOTIFY speakerColorsChanged)
  Q_PROPERTY(QList<Bookmark> bookmarks READ bookmarks NOTIFY bookmarksChanged)
  Q_PROPERTY(BookmarkSort bookmarkSort READ bookmarkSort WRITE setBookmarkSort NOTIFY bookmarkSortChanged)
  Q_PROPERTY(std::optional<int64_t> pendingSeekMs READ pendingSeekMs WRITE setPendingSeekMs NOTIFY pendingSeekMsChanged)

 public:
  // Folder, tag or bookmark-folder identifier to its number of meetings or bookmarks.
  using Counts = QHash<int64_t, int64_t>;
  // Speaker label to the colour text the user chose ("#3B82F6").
  using SpeakerColors = QHash<QString, QString>;
  // Calls `fire` once `delay` has passed, unless the model is gone by then. Tests replace it to fire at will.
  using QuietDelay = std::function<void(std::chrono::milliseconds delay, std::function<void()> fire)>;

  // Calls that replace a published list take their argument by value where they still read it afterwards:
  // callers hand in elements of those very lists (the selected meeting's identifier, a listed folder).
  explicit LibraryModel(QObject* parent = nullptr);
  ~LibraryModel() override;

  void setQuietDelay(QuietDelay delay) { quietDelay_ = std::move(delay); }

  const QList<Meeting>& meetings() const { return meetings_; }
  const std::optional<QString>& selectedMeetingID() const { return selectedMeetingID_; }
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
  const QString& searchQuery() const { return searchQuery_; }
  void setSearchQuery(QString query);
  const QList<SearchResultGroup>& searchGroups() const { return searchGroups_; }
  // A search of the meetings that found nothing: the list says so and no meeting is shown beside it.
  bool searchFoundNothing() const {
    return !filter_.isBookmarkFilter() && !searchQuery_.isEmpty() && searchGroups_.isEmpty();
  }
  const QStringList& highlightTerms() const { return highlightTerms_; }
  int transcriptMatchCount() const { return transcriptMatchCount_; }
  void setTranscriptMatchCount(int count);
  int transcriptMatchIndex() const { return transcriptMatchIndex_; }
  void setTranscriptMatchIndex(int index);
  const std::optional<int64_t>& pendingScrollSegmentID() const { return pendingScrollSegmentID_; }
  void setPendingScrollSegmentID(std::optional<int64_t> segmentID);
  // From a summary request on, until the core refuses it or processing fails.
  bool isSummarizing() const { return isSummarizing_; }
  void setIsSummarizing(bool summarizing);
  const QString& lastSummaryError() const { return lastSummaryError_; }
  void setLastSummaryError(QString message);
  bool videoNamesBusy() const { return videoNamesBusy_; }

  const QList<Segment>& segments() const { return segments_; }
  bool isLoadingSegments() const { return isLoadingSegments_; }
  const QList<Tag>& selectedMeetingTags() const { return selectedMeetingTags_; }
  const QString& selectedMeetingSummary() const { return selectedMeetingSummary_; }
  const QString& selectedMeetingSummarySource() const { return selectedMeetingSummarySource_; }
  const QList<ActionPoint>& selectedMeetingActionPoints() const { return selectedMeetingActionPoints_; }
  const QList<SpeakerSuggestion>& speakerSuggestions() const { return speakerSuggestions_; }
  const QList<CategorySuggestion>& categorySuggestions() const { return categorySuggestions_; }
  const QList<Bookmark>& selectedMeetingBookmarks() const { return selectedMeetingBookmarks_; }
  const QStringList& videoParticipants() const { return videoParticipants_; }

  const QList<Folder>& allFolders() const { return allFolders_; }
  const QList<BookmarkFolder>& allBookmarkFolders() const { return allBookmarkFolders_; }
  const QList<Tag>& allTags() const { return allTags_; }
  const Counts& folderCounts() const { return folderCounts_; }
  int64_t unfiledCount() const { return unfiledCount_; }
  int64_t allCount() const { return allCount_; }
  const Counts& tagCounts() const { return tagCounts_; }
  const QList<SpeakerCount>& speakers() const { return speakers_; }
  const Counts& bookmarkFolderCounts() const { return bookmarkFolderCounts_; }
  int64_t unfiledBookmarksCount() const { return unfiledBookmarksCount_; }
  int64_t allBookmarksCount() const { return allBookmarksCount_; }
  const SpeakerColors& speakerColors() const { return speakerColors_; }
  const QList<Bookmark>& bookmarks() const { return bookmarks_; }
  BookmarkSort bookmarkSort() const { return bookmarkSort_; }
  void setBookmarkSort(BookmarkSort sort);
  // Where the player is to seek once the opened meeting is loaded.
  const std::optional<int64_t>& pendingSeekMs() const { return pendingSeekMs_; }
  void setPendingSeekMs(std::optional<int64_t> ms);

  // The folder the last bookmark from the transcript went into, offered again for the next one.
  const std::optional<int64_t>& lastBookmarkFolderID() const { return lastBookmarkFolderID_; }
  void setLastBookmarkFolderID(std::optional<int64_t> folderID) { lastBookmarkFolderID_ = folderID; }
  // Counts selections; a selection's load applies only while it is the latest.
  int loadGeneration() const { return loadGeneration_; }

  // Meeting list and selection.
  void refreshMeetings();
  void refreshBookmarks();
  void selectMeeting(QString meetingID);
  // The listed meeting, else one of the search results, else one opened from a bookmark; no core call.
  std::optional<Meeting> meeting(const QString& meetingID) const;
  // A refused deletion changes nothing.
  void deleteMeeting(QString meetingID);
  // Keeps a removal that can still be undone out of every list; the core still holds the items.
  void setHidden(HiddenItems hidden);
  // Stores the title exactly as given. Once stored, the meeting shows it wherever the model holds it: the
  // list, the search results and the meetings opened from bookmarks. A refused rename changes nothing.
  void renameMeeting(QString meetingID, QString title);
  // The transcript segment playing at `ms`: the last one that starts at or before it.
  std::optional<int64_t> segmentID(int64_t ms) const;

  // Bookmarks.
  void openBookmark(Bookmark bookmark);
  void moveBookmark(int64_t bookmarkID, std::optional<int64_t> folderID);
  void deleteBookmark(const Bookmark& bookmark);
  void updateBookmarkNote(int64_t bookmarkID, const QString& note);

  // Sidebar lists, counts and folder edits.
  void refreshCounts();
  void refreshAllFolders();
  void refreshBookmarkFolders();
  void refreshAllTags();
  bool createFolder(const QString& name, std::optional<int64_t> parentID);
  bool createBookmarkFolder(const QString& name, std::optional<int64_t> parentID);
  void renameFolder(const Folder& folder, const QString& name);
  void renameBookmarkFolder(const BookmarkFolder& folder, const QString& name);
  // True when the folder moved.
  bool moveFolder(const Folder& folder, std::optional<int64_t> parentID);
  void deleteFolder(Folder folder);
  void deleteBookmarkFolder(BookmarkFolder folder);
  void deleteFailedMeetings();
  void retranscribe(const QString& meetingID);

  // Single parts of the selected meeting, read again after an edit or processing.
  void refreshSegments(const QString& meetingID);
  void refreshTagsFor(const QString& meetingID);
  void refreshSummary(const QString& meetingID);
  void refreshSpeakerColors();
  void refreshSelectedMeetingBookmarks();
  // Only while `meetingID` is the selected meeting; read at once.
  void refreshSpeakerSuggestions(const QString& meetingID);
  void refreshCategorySuggestions(const QString& meetingID);
  // The selected meeting's speaker suggestions and participants, read on the pool.
  void refreshSpeakerSuggestions();

  // Search.
  void runSearch();
  void clearSearch();

  // Tags, speakers and suggestions.
  // Each edits the selected meeting's tags; the sidebar's tags and counts follow at once.
  bool addTag(const QString& name);
  void removeTag(const Tag& tag);
  void setSpeakerColor(const QString& speaker, const QString& hex);
  void clearSpeakerColor(const QString& speaker);
  void renameSpeaker(const QString& meetingID, const QString& from, const QString& to);
  void recognizeNamesFromVideo(const Meeting& meeting);
  void acceptSpeakerSuggestion(const SpeakerSuggestion& suggestion);
  void acceptAllSpeakerSuggestions();
  void dismissSpeakerSuggestion(const SpeakerSuggestion& suggestion);
  void acceptCategorySuggestion(CategorySuggestion suggestion);
  void acceptAllCategorySuggestions();
  void dismissCategorySuggestion(const CategorySuggestion& suggestion);

  // Summary and action points.
  void resummarize(const QString& meetingID);
  void toggleActionPointDone(const ActionPoint& point);
  void attachReminderID(const QString& reminderID, const ActionPoint& point);

 Q_SIGNALS:
  void meetingsChanged();
  void selectedMeetingIDChanged();
  void selectedMeetingIDsChanged();
  void windowActiveChanged();
  void filterChanged();
  void showAllStatusesChanged();
  void failedCountChanged();
  void searchQueryChanged();
  void searchGroupsChanged();
  void highlightTermsChanged();
  void transcriptMatchCountChanged();
  void transcriptMatchIndexChanged();
  void pendingScrollSegmentIDChanged();
  void isSummarizingChanged();
  void lastSummaryErrorChanged();
  void videoNamesBusyChanged();
  void segmentsChanged();
  void isLoadingSegmentsChanged();
  void selectedMeetingTagsChanged();
  void selectedMeetingSummaryChanged();
  void selectedMeetingSummarySourceChanged();
  void selectedMeetingActionPointsChanged();
  void speakerSuggestionsChanged();
  void categorySuggestionsChanged();
  void selectedMeetingBookmarksChanged();
  void videoParticipantsChanged();
  void allFoldersChanged();
  void allBookmarkFoldersChanged();
  void allTagsChanged();
  void folderCountsChanged();
  void unfiledCountChanged();
  void allCountChanged();
  void tagCountsChanged();
  void speakersChanged();
  void bookmarkFolderCountsChanged();
  void unfiledBookmarksCountChanged();
  void allBookmarksCountChanged();
  void speakerColorsChanged();
  void bookmarksChanged();
  void bookmarkSortChanged();
  void pendingSeekMsChanged();

 private:
  // The pending semantic search: set once a newer search makes it pointless.
  using CancelToken = std::shared_ptr<std::atomic<bool>>;

  // Writes a published property and tells its observers, when the value changes.
  template <class T>
  void publish(T& field, T value, void (LibraryModel::*changed)()) {
    if (field == value) return;
    field = std::move(value);
    Q_EMIT(this->*changed)();
  }
  // Runs `read` on the pool and hands its result to `apply` here, if the model still exists and
  // `stillWanted()` holds then.
  template <class Read, class StillWanted, class Apply>
  void readOffGui(Read read, StillWanted stillWanted, Apply apply);
  bool isSelected(const QString& meetingID) const { return selectedMeetingID_ == meetingID; }

  QList<Meeting> listMeetingsForFilter() const;
  // Leaves a folder filter whose folder is no longer listed for the meetings or bookmarks it belongs to.
  void leaveUnlistedFolderFilter();
  void leaveUnlistedBookmarkFolderFilter();
  void keepListedMeetingsSelected();
  void clearSelectedMeeting();
  void startSelectionLoad(const QString& meetingID, int generation);
  void reloadSegmentsAfterRename(const QString& meetingID);
  void refreshAfterTagChange(const QString& meetingID);
  // The selected meeting's transcript, tags, summary and action points, read again.
  void refreshSelectedMeetingParts();
  void finishVideoNames(const QString& meetingID, std::optional<int> storedNames);
  void onVideoNamesUpdated(const QString& meetingID);
  void cancelSemanticSearch();
  void scheduleSemanticSearch(const QString& query);
  void mergeSemanticHits(const QList<SearchHit>& hits, const QString& query, const QSet<int64_t>& shown);
  void publishSearchGroups(QList<SearchResultGroup> groups);
  void forgetUnlistedBookmarkFolder();
  void loadMovedSelection();
  bool acceptOneSpeakerSuggestion(const SpeakerSuggestion& suggestion);
  bool acceptOneCategorySuggestion(const CategorySuggestion& suggestion);
  void reloadAfterCategoriesAccepted(const QString& meetingID, bool tags, bool folders);
  void editListedActionPoint(const ActionPoint& point, const std::function<void(ActionPoint&)>& edit);

  QList<Meeting> meetings_;
  std::optional<QString> selectedMeetingID_;
  QSet<QString> selectedMeetingIDs_;
  bool windowActive_ = true;
  LibraryFilter filter_;
  bool showAllStatuses_ = false;
  int64_t failedCount_ = 0;
  QString searchQuery_;
  QList<SearchResultGroup> searchGroups_;
  QStringList highlightTerms_;
  int transcriptMatchCount_ = 0;
  int transcriptMatchIndex_ = 0;
  std::optional<int64_t> pendingScrollSegmentID_;
  bool isSummarizing_ = false;
  QString lastSummaryError_;
  bool videoNamesBusy_ = false;

  QList<Segment> segments_;
  bool isLoadingSegments_ = false;
  QList<Tag> selectedMeetingTags_;
  QString selectedMeetingSummary_;
  QString selectedMeetingSummarySource_;
  QList<ActionPoint> selectedMeetingActionPoints_;
  QList<SpeakerSuggestion> speakerSuggestions_;
  QList<CategorySuggestion> categorySuggestions_;
  QList<Bookmark> selectedMeetingBookmarks_;
  QStringList videoParticipants_;

  QList<Folder> allFolders_;
  QList<BookmarkFolder> allBookmarkFolders_;
  QList<Tag> allTags_;
  Counts folderCounts_;
  int64_t unfiledCount_ = 0;
  int64_t allCount_ = 0;
  Counts tagCounts_;
  QList<SpeakerCount> speakers_;
  Counts bookmarkFolderCounts_;
  int64_t unfiledBookmarksCount_ = 0;
  int64_t allBookmarksCount_ = 0;
  SpeakerColors speakerColors_;
  QList<Bookmark> bookmarks_;
  BookmarkSort bookmarkSort_ = BookmarkSort::added;
  std::optional<int64_t> pendingSeekMs_;
  // Meetings opened from a bookmark that the list does not hold; kept for the rest of the run.
  QHash<QString, Meeting> meetingCache_;
  HiddenItems hidden_;

  std::optional<int64_t> lastBookmarkFolderID_;
  int loadGeneration_ = 0;
  CancelToken semanticSearchTask_;
  QuietDelay quietDelay_;
};

}  // namespace minutari::app
