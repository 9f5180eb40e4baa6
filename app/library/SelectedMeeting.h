#pragma once

// Everything the detail view shows of the meeting selected in the list: transcript, tags, summary, action
// points, suggestions, bookmarks and participants, and the work started on it (a summary, reading names from
// its video). A selection is read whole on the pool and applied only while it is still the latest; a single
// part read again after an edit is read at once.

#include <QObject>
#include <functional>

#include "app/library/LibraryTypes.h"

namespace minutari::app {

class MeetingList;

class SelectedMeeting : public QObject {
  Q_OBJECT
  Q_PROPERTY(QList<Segment> segments READ segments NOTIFY segmentsChanged)
  Q_PROPERTY(bool isLoadingSegments READ isLoadingSegments NOTIFY isLoadingSegmentsChanged)
  Q_PROPERTY(QList<Tag> selectedMeetingTags READ selectedMeetingTags NOTIFY selectedMeetingTagsChanged)
  Q_PROPERTY(QString selectedMeetingSummary READ selectedMeetingSummary NOTIFY selectedMeetingSummaryChanged)
  Q_PROPERTY(
      QString selectedMeetingSummarySource READ selectedMeetingSummarySource NOTIFY selectedMeetingSummarySourceChanged)
  Q_PROPERTY(QList<ActionPoint> selectedMeetingActionPoints READ selectedMeetingActionPoints NOTIFY
                 selectedMeetingActionPointsChanged)
  Q_PROPERTY(QList<SpeakerSuggestion> speakerSuggestions READ speakerSuggestions NOTIFY speakerSuggestionsChanged)
  Q_PROPERTY(QList<CategorySuggestion> categorySuggestions READ categorySuggestions NOTIFY categorySuggestionsChanged)
  Q_PROPERTY(
      QList<Bookmark> selectedMeetingBookmarks READ selectedMeetingBookmarks NOTIFY selectedMeetingBookmarksChanged)
  Q_PROPERTY(QStringList videoParticipants READ videoParticipants NOTIFY videoParticipantsChanged)
  Q_PROPERTY(bool isSummarizing READ isSummarizing WRITE setIsSummarizing NOTIFY isSummarizingChanged)
  Q_PROPERTY(QString lastSummaryError READ lastSummaryError WRITE setLastSummaryError NOTIFY lastSummaryErrorChanged)
  Q_PROPERTY(bool videoNamesBusy READ videoNamesBusy NOTIFY videoNamesBusyChanged)
  Q_PROPERTY(SuggestionFailures suggestionFailures READ suggestionFailures NOTIFY suggestionFailuresChanged)
  Q_PROPERTY(std::optional<int64_t> pendingSeekMs READ pendingSeekMs WRITE setPendingSeekMs NOTIFY pendingSeekMsChanged)

 public:
  // Which meeting is selected is the list's.
  explicit SelectedMeeting(const MeetingList& list, QObject* parent = nullptr);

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
  // From a summary request on, until the core refuses it or processing fails.
  bool isSummarizing() const { return isSummarizing_; }
  void setIsSummarizing(bool summarizing);
  // The kept failure of the meeting's last summary, or why the core refused the one just asked for.
  const QString& lastSummaryError() const { return lastSummaryError_; }
  void setLastSummaryError(QString message);
  bool videoNamesBusy() const { return videoNamesBusy_; }
  const SuggestionFailures& suggestionFailures() const { return suggestionFailures_; }
  // Where the player is to seek once the opened meeting is loaded.
  const std::optional<int64_t>& pendingSeekMs() const { return pendingSeekMs_; }
  void setPendingSeekMs(std::optional<int64_t> ms);

  // Counts selections; a selection's load applies only while it is the latest.
  int loadGeneration() const { return loadGeneration_; }
  // The transcript segment playing at `ms`: the last one that starts at or before it.
  std::optional<int64_t> segmentID(int64_t ms) const;

  // Empties every part and reads `meetingID` whole on the pool.
  void load(const QString& meetingID);
  // The meeting the list selected in place of another, read at once; a load still running for the one
  // before no longer lands.
  void loadMovedSelection();
  // The transcript, tags, summary and action points, read again.
  void refreshParts();

  void refreshSegments(const QString& meetingID);
  void refreshTagsFor(const QString& meetingID);
  void refreshSummary(const QString& meetingID);
  void refreshSelectedMeetingBookmarks();
  // Only while `meetingID` is the selected meeting; read at once.
  void refreshSpeakerSuggestions(const QString& meetingID);
  void refreshCategorySuggestions(const QString& meetingID);
  // The selected meeting's speaker suggestions and participants, read on the pool.
  void reloadSpeakerSuggestionsAndParticipants();
  void reloadSegmentsAfterRename(const QString& meetingID);

  void recognizeNamesFromVideo(const Meeting& meeting);
  void acceptSpeakerSuggestion(const SpeakerSuggestion& suggestion);
  void acceptAllSpeakerSuggestions();
  void dismissSpeakerSuggestion(const SpeakerSuggestion& suggestion);
  // True when the core accepted it; what it changed is for the caller to read again.
  bool acceptOneCategorySuggestion(const CategorySuggestion& suggestion);
  void dismissCategorySuggestion(const CategorySuggestion& suggestion);

  void resummarize(const QString& meetingID);
  void toggleActionPointDone(const ActionPoint& point);
  void attachReminderID(const QString& reminderID, const ActionPoint& point);

 Q_SIGNALS:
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
  void isSummarizingChanged();
  void lastSummaryErrorChanged();
  void videoNamesBusyChanged();
  void suggestionFailuresChanged();
  void pendingSeekMsChanged();

 private:
  bool isSelected(const QString& meetingID) const;
  void clear();
  void finishVideoNames(const QString& meetingID, std::optional<int> storedNames);
  void refreshSuggestionFailures(const QString& meetingID);
  void onVideoNamesUpdated(const QString& meetingID);
  bool acceptOneSpeakerSuggestion(const SpeakerSuggestion& suggestion);
  void editListedActionPoint(const ActionPoint& point, const std::function<void(ActionPoint&)>& edit);

  const MeetingList& list_;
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
  bool isSummarizing_ = false;
  QString lastSummaryError_;
  SuggestionFailures suggestionFailures_;
  bool videoNamesBusy_ = false;
  std::optional<int64_t> pendingSeekMs_;
  int loadGeneration_ = 0;
};

}  // namespace minutari::app
