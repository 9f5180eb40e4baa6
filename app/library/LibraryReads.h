#pragma once

// The library's records turned into its values: each function converts what the core answered (or asks the
// core and converts) and releases every record and list before it returns. They touch no model, so they
// may run on any thread. A list the core could not read arrives empty; a position that holds no record is
// skipped.

#include "app/bridge/CoreValues.h"
#include "app/library/LibraryTypes.h"

namespace minutari::app {

Meeting meetingOf(const ffi::MeetingFfiRef& record);
Meeting meetingOf(const ffi::MeetingSearchHitFfiRef& record);
Segment segmentOf(const ffi::SegmentFfiRef& record);
Tag tagOf(const ffi::TagFfiRef& record);
Folder folderOf(const ffi::FolderFfiRef& record);
BookmarkFolder bookmarkFolderOf(const ffi::BookmarkFolderFfiRef& record);
Bookmark bookmarkOf(const ffi::BookmarkFfiRef& record);
ActionPoint actionPointOf(const ffi::ActionPointFfiRef& record);
SpeakerSuggestion speakerSuggestionOf(const ffi::SpeakerSuggestionFfiRef& record);
CategorySuggestion categorySuggestionOf(const ffi::CategorySuggestionFfiRef& record);
SpeakerCount speakerCountOf(const ffi::SpeakerCountFfiRef& record);
SearchHit keywordHitOf(const ffi::SearchHitFfiRef& record);
SearchHit semanticHitOf(const ffi::SemanticHitFfiRef& record);
// A meeting found by its title, summary or speakers; its transcript lines are added by the caller.
SearchResultGroup searchGroupOf(const ffi::MeetingSearchHitFfiRef& record);

// Where the meeting search's query stands in `text` (a title or summary it searches).
TextMarks meetingSearchMarks(const QString& query, const QString& text);
// Where the full-text query matched in the meeting's transcript, for those of `segments` it found.
TranscriptMarks transcriptSearchMarks(const QString& meetingID, const QString& query, const QList<Segment>& segments);

QList<Meeting> materializeMeetings(ffi::CoreVec<ffi::MeetingFfi>&& list);
QList<Bookmark> materializeBookmarks(ffi::CoreVec<ffi::BookmarkFfi>&& list);

// None when the core does not know the meeting.
std::optional<Meeting> fetchMeeting(const QString& meetingID);
QList<Segment> fetchSegments(const QString& meetingID);
// In the order of names in the user's language, ignoring case and accents ("branding", "Deimos", "HR").
QList<Tag> fetchTags(const QString& meetingID);
QList<Tag> fetchAllTags();

struct MeetingSummary {
  QString text;
  // Which back end wrote it.
  QString source;
  // Why the last summary failed ("Summary failed: …"), kept until one succeeds; empty when none did.
  QString failure;

  bool operator==(const MeetingSummary&) const = default;
};
// All empty when there is none or the meeting is gone.
MeetingSummary fetchSummary(const QString& meetingID);
QList<ActionPoint> fetchActionPoints(const QString& meetingID);
// Pending suggestions only.
QList<SpeakerSuggestion> fetchSpeakerSuggestions(const QString& meetingID);
QList<CategorySuggestion> fetchCategorySuggestions(const QString& meetingID);
QList<Bookmark> fetchBookmarks(const QString& meetingID);
// Names read from the meeting's window video, those seen most often first.
QStringList fetchVideoParticipants(const QString& meetingID);

// Why the meeting's last transcription failed, as stored with it, so also after a restart; empty when it did not.
QString fetchTranscriptionFailure(const QString& meetingID);

// The steps after a transcription that keep their last failure on the meeting.
enum class FollowUpOperation { summary, speakerNaming, categorizing, videoNames };
// The step's failure as the user reads it ("Summary failed: …"), kept until the step next succeeds; empty
// when there is none.
QString fetchFollowUpFailure(const QString& meetingID, FollowUpOperation operation);
// Every step's kept failure, one a line; empty when none failed.
QString fetchFollowUpFailures(const QString& meetingID);
SuggestionFailures fetchSuggestionFailures(const QString& meetingID);

}  // namespace minutari::app
