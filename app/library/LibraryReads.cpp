#include "app/library/LibraryReads.h"

#include <QCollator>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace minutari::app {

namespace {

QList<Tag> inNameOrder(QList<Tag> tags) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  std::ranges::stable_sort(tags, [&](const Tag& a, const Tag& b) { return collator.compare(a.name, b.name) < 0; });
  return tags;
}

// The core reports -1 where a bookmark has no segment or no marked range.
std::optional<int64_t> unlessNegative(int64_t value) {
  return value < 0 ? std::nullopt : std::optional<int64_t>(value);
}

// The core reports 0 for "top level", "unfiled" and "not ended".
std::optional<int64_t> unlessZero(int64_t value) { return value == 0 ? std::nullopt : std::optional<int64_t>(value); }

// A time another program stored that no meeting can have (before 1970, past the year 9999) is no date: it
// shows as unknown.
QDateTime fromUnixSeconds(int64_t seconds) {
  constexpr int64_t endOf9999 = 253'402'300'799;
  if (seconds < 0 || seconds > endOf9999) return {};
  return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Both kinds of meeting record carry the same getters.
template <class Record>
Meeting meetingFromRecord(const Record& record) {
  const QDateTime endedAt = record.ended_at() == 0 ? QDateTime() : fromUnixSeconds(record.ended_at());
  return {.id = toQString(record.id()),
          .startedAt = fromUnixSeconds(record.started_at()),
          .endedAt = endedAt.isValid() ? std::optional(endedAt) : std::nullopt,
          .durationSecs = record.duration_secs(),
          .appName = toQString(record.app_name()),
          .appBundleID = toQString(record.app_bundle_id()),
          .title = toQString(record.title()),
          .micPath = toFilePath(record.mic_path()),
          .playbackMicPath = toFilePath(record.playback_mic_path()),
          .sysPath = toFilePath(record.sys_path()),
          .status = toQString(record.status()),
          .error = toQString(record.error()),
          .windowPath = toFilePath(record.window_path()),
          .audioBytes = record.audio_bytes(),
          .videoBytes = record.video_bytes(),
          .cacheBytes = record.cache_bytes()};
}

template <class Node, class Record>
Node folderNodeOf(const Record& record) {
  return {.id = record.id(), .name = toQString(record.name()), .parentID = unlessZero(record.parent_id())};
}

// The labels as the meeting has them, a comma in a name ("Smith, Jane") included; where the meeting's labels
// no longer make up the joined text, it is cut at every comma, empty pieces kept.
QStringList matchedSpeakersOf(const QString& meetingID, const QString& joined) {
  if (joined.isEmpty()) return {};
  if (!joined.contains(QLatin1Char(','))) return {joined};
  std::vector<std::string> labels;
  for (const QString& label : takeTexts(ffi::library_meeting_speakers(utf8(meetingID)))) labels.push_back(utf8(label));
  const auto found = ffi::matched_labels(utf8(joined), labels);
  if (!found) return joined.split(QLatin1Char(','));
  QStringList speakers;
  for (const std::string& label : *found) speakers.append(QString::fromStdString(label));
  return speakers;
}

// Positions in `text` of the offsets into its UTF-8 form: an offset at a character's first byte is the
// character's position, one past the end is the text's length.
class Utf16Positions {
 public:
  explicit Utf16Positions(const QString& text) {
    for (qsizetype at = 0; at < text.size();) {
      const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
      const char32_t c = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
      const std::size_t bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
      positions_.insert(positions_.end(), bytes, at);
      at += pair ? 2 : 1;
    }
    positions_.push_back(text.size());
  }

  // The stretch [start, end) added to `marks`, unless it is empty here.
  void add(int64_t start, int64_t end, TextMarks& marks) const {
    const auto at = [&](int64_t offset) {
      return positions_[static_cast<std::size_t>(std::clamp<int64_t>(offset, 0, int64_t(positions_.size()) - 1))];
    };
    if (at(start) < at(end)) marks.append({at(start), at(end)});
  }

 private:
  std::vector<int64_t> positions_;
};

}  // namespace

Meeting meetingOf(const ffi::MeetingFfiRef& record) { return meetingFromRecord(record); }

Meeting meetingOf(const ffi::MeetingSearchHitFfiRef& record) { return meetingFromRecord(record); }

Segment segmentOf(const ffi::SegmentFfiRef& record) {
  return {.id = record.id(),
          .meetingID = toQString(record.meeting_id()),
          .startMs = record.start_ms(),
          .endMs = record.end_ms(),
          .speaker = toQString(record.speaker()),
          .text = toQString(record.text())};
}

Tag tagOf(const ffi::TagFfiRef& record) { return {.id = record.id(), .name = toQString(record.name())}; }

Folder folderOf(const ffi::FolderFfiRef& record) { return folderNodeOf<Folder>(record); }

BookmarkFolder bookmarkFolderOf(const ffi::BookmarkFolderFfiRef& record) {
  return folderNodeOf<BookmarkFolder>(record);
}

Bookmark bookmarkOf(const ffi::BookmarkFfiRef& record) {
  return {.id = record.id(),
          .meetingID = toQString(record.meeting_id()),
          .segmentID = unlessNegative(record.segment_id()),
          .startMs = record.start_ms(),
          .charStart = unlessNegative(record.char_start()),
          .charEnd = unlessNegative(record.char_end()),
          .speaker = toQString(record.speaker()),
          .quote = toQString(record.quote()),
          .note = toQString(record.note()),
          .folderID = unlessZero(record.folder_id()),
          .createdAt = QDateTime::fromMSecsSinceEpoch(record.created_at(), Qt::UTC),
          .meetingTitle = toQString(record.meeting_title())};
}

ActionPoint actionPointOf(const ffi::ActionPointFfiRef& record) {
  return {.id = record.id(),
          .meetingID = toQString(record.meeting_id()),
          .text = toQString(record.text()),
          .assignee = toQString(record.assignee()),
          .done = record.done(),
          .reminderID = toQString(record.reminder_id())};
}

SpeakerSuggestion speakerSuggestionOf(const ffi::SpeakerSuggestionFfiRef& record) {
  return {.id = record.id(),
          .meetingID = toQString(record.meeting_id()),
          .oldLabel = toQString(record.old_label()),
          .suggestedName = toQString(record.suggested_name()),
          .confidence = record.confidence(),
          .evidence = toQString(record.evidence())};
}

CategorySuggestion categorySuggestionOf(const ffi::CategorySuggestionFfiRef& record) {
  return {.id = record.id(),
          .meetingID = toQString(record.meeting_id()),
          .kind = toQString(record.kind()),
          .targetID = record.target_id(),
          .targetName = toQString(record.target_name())};
}

SpeakerCount speakerCountOf(const ffi::SpeakerCountFfiRef& record) {
  return {.speaker = toQString(record.speaker()), .meetingCount = record.meeting_count()};
}

SearchHit keywordHitOf(const ffi::SearchHitFfiRef& record) {
  return {.id = record.segment_id(),
          .meetingID = toQString(record.meeting_id()),
          .startMs = record.start_ms(),
          .endMs = record.end_ms(),
          .speaker = toQString(record.speaker()),
          .text = toQString(record.text()),
          .snippet = toQString(record.snippet()),
          .bySemantic = false};
}

SearchHit semanticHitOf(const ffi::SemanticHitFfiRef& record) {
  QString text = toQString(record.text());
  return {.id = record.segment_id(),
          .meetingID = toQString(record.meeting_id()),
          .startMs = record.start_ms(),
          .endMs = record.end_ms(),
          .speaker = toQString(record.speaker()),
          .text = text,
          .snippet = text,
          .bySemantic = true};
}

SearchResultGroup searchGroupOf(const ffi::MeetingSearchHitFfiRef& record) {
  Meeting meeting = meetingOf(record);
  QStringList speakers = matchedSpeakersOf(meeting.id, toQString(record.matched_speakers()));
  return {.meeting = std::move(meeting),
          .matchedTitle = record.matched_title(),
          .matchedSummary = record.matched_summary(),
          .matchedSpeakers = std::move(speakers),
          .snippets = {}};
}

TextMarks meetingSearchMarks(const QString& query, const QString& text) {
  const Utf16Positions positions(text);
  TextMarks marks;
  const auto found = ffi::library_search_text_marks(utf8(query), utf8(text));
  for (const auto& mark : found) positions.add(mark.start(), mark.end(), marks);
  return marks;
}

TranscriptMarks transcriptSearchMarks(const QString& meetingID, const QString& query, const QList<Segment>& segments) {
  QHash<int64_t, const Segment*> byID;
  for (const Segment& segment : segments) byID.insert(segment.id, &segment);
  TranscriptMarks marks;
  // The core gives a segment's marks together, so each text is measured once.
  std::optional<std::pair<int64_t, Utf16Positions>> positions;
  const auto found = ffi::library_search_marks(utf8(meetingID), utf8(query));
  for (const auto& mark : found) {
    const Segment* segment = byID.value(mark.segment_id());
    if (segment == nullptr) continue;
    if (!positions || positions->first != segment->id) positions.emplace(segment->id, Utf16Positions(segment->text));
    positions->second.add(mark.start(), mark.end(), marks[segment->id]);
  }
  return marks;
}

QList<Meeting> materializeMeetings(ffi::CoreVec<ffi::MeetingFfi>&& list) {
  return takeList(std::move(list), [](const ffi::MeetingFfiRef& record) { return meetingOf(record); });
}

QList<Bookmark> materializeBookmarks(ffi::CoreVec<ffi::BookmarkFfi>&& list) {
  return takeList(std::move(list), bookmarkOf);
}

std::optional<Meeting> fetchMeeting(const QString& meetingID) {
  return takeOptional(ffi::library_get_meeting(meetingID.toStdString()),
                      [](const ffi::MeetingFfiRef& record) { return meetingOf(record); });
}

QList<Segment> fetchSegments(const QString& meetingID) {
  return takeList(ffi::library_list_segments(meetingID.toStdString()), segmentOf);
}

QList<Tag> fetchTags(const QString& meetingID) {
  return inNameOrder(takeList(ffi::library_list_tags_for_meeting(meetingID.toStdString()), tagOf));
}

QList<Tag> fetchAllTags() { return inNameOrder(takeList(ffi::library_list_tags(), tagOf)); }

MeetingSummary fetchSummary(const QString& meetingID) {
  const auto summary =
      takeOptional(ffi::library_get_meeting(meetingID.toStdString()), [](const ffi::MeetingFfiRef& record) {
        return MeetingSummary{.text = toQString(record.summary()), .source = toQString(record.summary_source())};
      });
  if (!summary) return MeetingSummary();
  return MeetingSummary{.text = summary->text,
                        .source = summary->source,
                        .failure = fetchFollowUpFailure(meetingID, FollowUpOperation::summary)};
}

QList<ActionPoint> fetchActionPoints(const QString& meetingID) {
  return takeList(ffi::library_list_action_points(meetingID.toStdString()), actionPointOf);
}

QList<SpeakerSuggestion> fetchSpeakerSuggestions(const QString& meetingID) {
  return takeList(ffi::library_list_speaker_suggestions(meetingID.toStdString()), speakerSuggestionOf);
}

QList<CategorySuggestion> fetchCategorySuggestions(const QString& meetingID) {
  return takeList(ffi::library_list_category_suggestions(meetingID.toStdString()), categorySuggestionOf);
}

QList<Bookmark> fetchBookmarks(const QString& meetingID) {
  return materializeBookmarks(ffi::library_list_bookmarks_for_meeting(meetingID.toStdString()));
}

namespace {

constexpr std::array followUpOperations{FollowUpOperation::summary, FollowUpOperation::speakerNaming,
                                        FollowUpOperation::categorizing, FollowUpOperation::videoNames};

// The core's name of the step.
std::string coreName(FollowUpOperation operation) {
  switch (operation) {
    case FollowUpOperation::summary: return "summary";
    case FollowUpOperation::speakerNaming: return "speaker_naming";
    case FollowUpOperation::categorizing: return "categorizing";
    case FollowUpOperation::videoNames: break;
  }
  return "video_names";
}

}  // namespace

QString fetchTranscriptionFailure(const QString& meetingID) {
  return takeText(ffi::library_transcribe_error(meetingID.toStdString()));
}

QString fetchFollowUpFailure(const QString& meetingID, FollowUpOperation operation) {
  return takeText(ffi::library_follow_up_failure(meetingID.toStdString(), coreName(operation)));
}

QString fetchFollowUpFailures(const QString& meetingID) {
  QStringList failures;
  for (const FollowUpOperation operation : followUpOperations) {
    if (QString failure = fetchFollowUpFailure(meetingID, operation); !failure.isEmpty()) failures.append(failure);
  }
  return failures.join(QLatin1Char('\n'));
}

SuggestionFailures fetchSuggestionFailures(const QString& meetingID) {
  return SuggestionFailures{.speakerNaming = fetchFollowUpFailure(meetingID, FollowUpOperation::speakerNaming),
                            .categorizing = fetchFollowUpFailure(meetingID, FollowUpOperation::categorizing),
                            .videoNames = fetchFollowUpFailure(meetingID, FollowUpOperation::videoNames)};
}

QStringList fetchVideoParticipants(const QString& meetingID) {
  return takeText(ffi::library_meeting_participants(meetingID.toStdString()))
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace minutari::app
