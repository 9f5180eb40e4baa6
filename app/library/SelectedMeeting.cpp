#include "app/library/SelectedMeeting.h"

#include "app/library/LibraryReads.h"
#include "app/library/MeetingList.h"
#include "app/library/VideoNameReading.h"
#include "app/support/AppEvents.h"
#include "app/support/PoolJob.h"
#include "app/support/Published.h"

namespace minutari::app {

namespace {

constexpr int videoNamesBaseline = 70;
constexpr int videoNamesMaxFrames = 320;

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
  SuggestionFailures suggestionFailures;
};

// Runs `read` on the pool and hands its result to `apply` on the GUI thread, if `receiver` still exists and
// `stillWanted()` holds then.
template <class Receiver, class Read, class StillWanted, class Apply>
void readOffGui(Receiver* receiver, Read read, StillWanted stillWanted, Apply apply) {
  runOnPool(receiver, std::move(read),
            [stillWanted = std::move(stillWanted), apply = std::move(apply)](auto result) mutable {
              if (stillWanted()) apply(std::move(result));
            });
}

}  // namespace

SelectedMeeting::SelectedMeeting(const MeetingList& list, QObject* parent) : QObject(parent), list_(list) {
  // Queued, so a refresh never runs inside the sender's call.
  connect(&AppEvents::instance(), &AppEvents::videoNamesUpdated, this, &SelectedMeeting::onVideoNamesUpdated,
          Qt::QueuedConnection);
}

bool SelectedMeeting::isSelected(const QString& meetingID) const { return list_.isSelected(meetingID); }

void SelectedMeeting::setIsSummarizing(bool summarizing) {
  publish(this, isSummarizing_, summarizing, &SelectedMeeting::isSummarizingChanged);
}
void SelectedMeeting::setLastSummaryError(QString message) {
  publish(this, lastSummaryError_, std::move(message), &SelectedMeeting::lastSummaryErrorChanged);
}
void SelectedMeeting::setPendingSeekMs(std::optional<int64_t> ms) {
  publish(this, pendingSeekMs_, ms, &SelectedMeeting::pendingSeekMsChanged);
}

std::optional<int64_t> SelectedMeeting::segmentID(int64_t ms) const {
  // A pause after a segment, or the time after the last one, still belongs to it.
  const auto after = std::ranges::upper_bound(segments_, ms, std::less<>(), &Segment::startMs);
  if (after == segments_.begin()) return std::nullopt;
  return std::prev(after)->id;
}

void SelectedMeeting::clear() {
  publish(this, segments_, QList<Segment>(), &SelectedMeeting::segmentsChanged);
  publish(this, selectedMeetingTags_, QList<Tag>(), &SelectedMeeting::selectedMeetingTagsChanged);
  publish(this, selectedMeetingSummary_, QString(), &SelectedMeeting::selectedMeetingSummaryChanged);
  publish(this, selectedMeetingSummarySource_, QString(), &SelectedMeeting::selectedMeetingSummarySourceChanged);
  publish(this, selectedMeetingActionPoints_, QList<ActionPoint>(),
          &SelectedMeeting::selectedMeetingActionPointsChanged);
  publish(this, selectedMeetingBookmarks_, QList<Bookmark>(), &SelectedMeeting::selectedMeetingBookmarksChanged);
  publish(this, speakerSuggestions_, QList<SpeakerSuggestion>(), &SelectedMeeting::speakerSuggestionsChanged);
  publish(this, videoParticipants_, QStringList(), &SelectedMeeting::videoParticipantsChanged);
  publish(this, categorySuggestions_, QList<CategorySuggestion>(), &SelectedMeeting::categorySuggestionsChanged);
  publish(this, lastSummaryError_, QString(), &SelectedMeeting::lastSummaryErrorChanged);
  publish(this, suggestionFailures_, SuggestionFailures(), &SelectedMeeting::suggestionFailuresChanged);
  publish(this, isLoadingSegments_, true, &SelectedMeeting::isLoadingSegmentsChanged);
}

void SelectedMeeting::load(const QString& meetingID) {
  const int generation = ++loadGeneration_;
  clear();
  readOffGui(
      this,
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
        load.suggestionFailures = fetchSuggestionFailures(meetingID);
        return load;
      },
      [this, generation] { return generation == loadGeneration_; },
      [this](SelectionLoad load) {
        publish(this, segments_, std::move(load.segments), &SelectedMeeting::segmentsChanged);
        publish(this, selectedMeetingTags_, std::move(load.tags), &SelectedMeeting::selectedMeetingTagsChanged);
        publish(this, selectedMeetingSummary_, std::move(load.summary.text),
                &SelectedMeeting::selectedMeetingSummaryChanged);
        publish(this, selectedMeetingSummarySource_, std::move(load.summary.source),
                &SelectedMeeting::selectedMeetingSummarySourceChanged);
        setLastSummaryError(std::move(load.summary.failure));
        publish(this, selectedMeetingActionPoints_, std::move(load.actionPoints),
                &SelectedMeeting::selectedMeetingActionPointsChanged);
        publish(this, speakerSuggestions_, std::move(load.speakerSuggestions),
                &SelectedMeeting::speakerSuggestionsChanged);
        publish(this, categorySuggestions_, std::move(load.categorySuggestions),
                &SelectedMeeting::categorySuggestionsChanged);
        publish(this, selectedMeetingBookmarks_, std::move(load.bookmarks),
                &SelectedMeeting::selectedMeetingBookmarksChanged);
        publish(this, videoParticipants_, std::move(load.participants), &SelectedMeeting::videoParticipantsChanged);
        publish(this, suggestionFailures_, std::move(load.suggestionFailures),
                &SelectedMeeting::suggestionFailuresChanged);
        publish(this, isLoadingSegments_, false, &SelectedMeeting::isLoadingSegmentsChanged);
      });
}

void SelectedMeeting::loadMovedSelection() {
  ++loadGeneration_;
  if (const std::optional<QString>& selected = list_.selectedMeetingID()) {
    const QString meetingID = *selected;
    refreshSelectedMeetingBookmarks();
    refreshSpeakerSuggestions(meetingID);
    refreshCategorySuggestions(meetingID);
    publish(this, videoParticipants_, fetchVideoParticipants(meetingID), &SelectedMeeting::videoParticipantsChanged);
  }
  publish(this, isLoadingSegments_, false, &SelectedMeeting::isLoadingSegmentsChanged);
}

void SelectedMeeting::refreshParts() {
  if (!list_.selectedMeetingID()) return;
  const QString meetingID = *list_.selectedMeetingID();
  refreshSegments(meetingID);
  refreshTagsFor(meetingID);
  refreshSummary(meetingID);
  publish(this, selectedMeetingActionPoints_, fetchActionPoints(meetingID),
          &SelectedMeeting::selectedMeetingActionPointsChanged);
}

void SelectedMeeting::refreshSegments(const QString& meetingID) {
  publish(this, segments_, fetchSegments(meetingID), &SelectedMeeting::segmentsChanged);
}

void SelectedMeeting::refreshTagsFor(const QString& meetingID) {
  publish(this, selectedMeetingTags_, fetchTags(meetingID), &SelectedMeeting::selectedMeetingTagsChanged);
}

void SelectedMeeting::refreshSummary(const QString& meetingID) {
  MeetingSummary summary = fetchSummary(meetingID);
  publish(this, selectedMeetingSummary_, std::move(summary.text), &SelectedMeeting::selectedMeetingSummaryChanged);
  publish(this, selectedMeetingSummarySource_, std::move(summary.source),
          &SelectedMeeting::selectedMeetingSummarySourceChanged);
  setLastSummaryError(std::move(summary.failure));
}

void SelectedMeeting::refreshSelectedMeetingBookmarks() {
  const std::optional<QString>& selected = list_.selectedMeetingID();
  publish(this, selectedMeetingBookmarks_, selected ? fetchBookmarks(*selected) : QList<Bookmark>(),
          &SelectedMeeting::selectedMeetingBookmarksChanged);
}

void SelectedMeeting::refreshSpeakerSuggestions(const QString& meetingID) {
  if (isSelected(meetingID)) {
    publish(this, speakerSuggestions_, fetchSpeakerSuggestions(meetingID), &SelectedMeeting::speakerSuggestionsChanged);
    refreshSuggestionFailures(meetingID);
  }
}

void SelectedMeeting::refreshCategorySuggestions(const QString& meetingID) {
  if (isSelected(meetingID)) {
    publish(this, categorySuggestions_, fetchCategorySuggestions(meetingID),
            &SelectedMeeting::categorySuggestionsChanged);
    refreshSuggestionFailures(meetingID);
  }
}

void SelectedMeeting::refreshSuggestionFailures(const QString& meetingID) {
  publish(this, suggestionFailures_, fetchSuggestionFailures(meetingID), &SelectedMeeting::suggestionFailuresChanged);
}

void SelectedMeeting::reloadSpeakerSuggestionsAndParticipants() {
  if (!list_.selectedMeetingID()) return;
  const QString meetingID = *list_.selectedMeetingID();
  readOffGui(
      this, [meetingID] { return std::pair(fetchSpeakerSuggestions(meetingID), fetchVideoParticipants(meetingID)); },
      [this, meetingID] { return isSelected(meetingID); },
      [this](std::pair<QList<SpeakerSuggestion>, QStringList> read) {
        publish(this, speakerSuggestions_, std::move(read.first), &SelectedMeeting::speakerSuggestionsChanged);
        publish(this, videoParticipants_, std::move(read.second), &SelectedMeeting::videoParticipantsChanged);
      });
}

void SelectedMeeting::reloadSegmentsAfterRename(const QString& meetingID) {
  readOffGui(
      this, [meetingID] { return fetchSegments(meetingID); }, [this, meetingID] { return isSelected(meetingID); },
      [this](QList<Segment> segments) {
        publish(this, segments_, std::move(segments), &SelectedMeeting::segmentsChanged);
      });
}

void SelectedMeeting::recognizeNamesFromVideo(const Meeting& meeting) {
  if (meeting.windowPath.isEmpty() || videoNamesBusy_) return;
  publish(this, videoNamesBusy_, true, &SelectedMeeting::videoNamesBusyChanged);
  videoNameReading().attribute(meeting.id, meeting.windowPath, videoNamesBaseline, videoNamesMaxFrames,
                               [guard = QPointer(this), meetingID = meeting.id](std::optional<int> storedNames) {
                                 if (guard) guard->finishVideoNames(meetingID, storedNames);
                               });
}

// Each run replaces the meeting's participants, even when it names nobody, so they are read again after
// every run that got through; the transcript changes only when names were applied.
void SelectedMeeting::finishVideoNames(const QString& meetingID, std::optional<int> storedNames) {
  publish(this, videoNamesBusy_, false, &SelectedMeeting::videoNamesBusyChanged);
  if (!isSelected(meetingID)) return;
  refreshSuggestionFailures(meetingID);
  if (!storedNames) return;
  reloadSpeakerSuggestionsAndParticipants();
  if (*storedNames > 0) refreshSegments(meetingID);
}

void SelectedMeeting::onVideoNamesUpdated(const QString& meetingID) {
  if (!isSelected(meetingID)) return;
  reloadSpeakerSuggestionsAndParticipants();
  refreshSegments(meetingID);
}

bool SelectedMeeting::acceptOneSpeakerSuggestion(const SpeakerSuggestion& suggestion) {
  return takeResult(ffi::library_accept_speaker_suggestion(suggestion.id), u"library_accept_speaker_suggestion").ok;
}

void SelectedMeeting::acceptSpeakerSuggestion(const SpeakerSuggestion& suggestion) {
  if (!acceptOneSpeakerSuggestion(suggestion)) return;
  refreshSegments(suggestion.meetingID);
  refreshSpeakerSuggestions(suggestion.meetingID);
}

// Every suggestion is tried, also after a refusal; the meeting is read again once.
void SelectedMeeting::acceptAllSpeakerSuggestions() {
  if (speakerSuggestions_.isEmpty()) return;
  const QList<SpeakerSuggestion> suggestions = speakerSuggestions_;
  for (const SpeakerSuggestion& suggestion : suggestions) std::ignore = acceptOneSpeakerSuggestion(suggestion);
  const QString meetingID = suggestions.first().meetingID;
  refreshSegments(meetingID);
  refreshSpeakerSuggestions(meetingID);
}

void SelectedMeeting::dismissSpeakerSuggestion(const SpeakerSuggestion& suggestion) {
  if (!takeResult(ffi::library_dismiss_speaker_suggestion(suggestion.id), u"library_dismiss_speaker_suggestion").ok) return;
  refreshSpeakerSuggestions(suggestion.meetingID);
}

bool SelectedMeeting::acceptOneCategorySuggestion(const CategorySuggestion& suggestion) {
  return takeResult(ffi::library_accept_category_suggestion(suggestion.id), u"library_accept_category_suggestion").ok;
}

void SelectedMeeting::dismissCategorySuggestion(const CategorySuggestion& suggestion) {
  if (!takeResult(ffi::library_dismiss_category_suggestion(suggestion.id), u"library_dismiss_category_suggestion").ok) return;
  refreshCategorySuggestions(suggestion.meetingID);
}

// The summary itself is written later by the core's worker; only a refusal is known here.
void SelectedMeeting::resummarize(const QString& meetingID) {
  setLastSummaryError({});
  setIsSummarizing(true);
  const CoreOutcome outcome =
      takeResult(ffi::library_summarize(utf8(meetingID)), QStringLiteral("library_summarize(%1)").arg(meetingID));
  if (outcome.ok) return;
  setLastSummaryError(outcome.message);
  setIsSummarizing(false);
}

// The new state comes from the value handed in, so a stale one stores the same state again.
void SelectedMeeting::toggleActionPointDone(const ActionPoint& point) {
  const bool done = !point.done;
  if (!takeResult(ffi::library_action_point_set_done(point.id, done), u"library_action_point_set_done").ok) return;
  editListedActionPoint(point, [done](ActionPoint& listed) { listed.done = done; });
}

void SelectedMeeting::attachReminderID(const QString& reminderID, const ActionPoint& point) {
  if (!takeResult(ffi::library_action_point_set_reminder(point.id, utf8(reminderID)),
                  u"library_action_point_set_reminder")
           .ok) {
    return;
  }
  editListedActionPoint(point, [&reminderID](ActionPoint& listed) { listed.reminderID = reminderID; });
}

// Only an action point still listed exactly as handed in changes; a reloaded one keeps what the core said.
void SelectedMeeting::editListedActionPoint(const ActionPoint& point, const std::function<void(ActionPoint&)>& edit) {
  QList<ActionPoint> edited = selectedMeetingActionPoints_;
  const auto found = std::ranges::find(edited, point);
  if (found == edited.end()) return;
  edit(*found);
  publish(this, selectedMeetingActionPoints_, std::move(edited), &SelectedMeeting::selectedMeetingActionPointsChanged);
}

}  // namespace minutari::app
