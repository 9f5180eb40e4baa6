#pragma once

#include "app/library/MeetingLookup.h"
#include "app/shell/CoalescedRefresh.h"

#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace minutari::app {

class ActionPointsPanel;
class ClampedLabel;
class FollowUpFailureLine;
class MeetingList;
class MeetingSearch;
class RecordingController;
class RegenerateButton;
class RemindersExporter;
class SelectedMeeting;
class SummaryMarkdownView;
class TintedBox;

// Queues the selected meeting's summary job (the summary, then speaker names and categories) and polls the
// worker unless a poll runs.
void summarizeSelectedMeeting(const MeetingList& list, SelectedMeeting& selected, RecordingController& recording);

// The selected meeting's summary with the back end that wrote it, its action points and the last summary
// error with its Retry, with the request for a first or a new summary, which reads "Summarizing…" until the
// worker is done with it; a divider follows. Nothing at all for a meeting
// that is not finished and has none of these. The selected meeting's record comes from `meeting`, looked up
// again whenever the list or the search results change.
class SummaryPanel : public QWidget {
  Q_OBJECT

 public:
  SummaryPanel(const MeetingList& list, const MeetingSearch& search, SelectedMeeting& selected, MeetingLookup meeting,
               RecordingController& recording, RemindersExporter& reminders, QWidget* parent = nullptr);

  // The request behind both buttons: queue the summary, then poll the worker unless a poll runs.
  void summarize();

  RegenerateButton* resummarizeButton() const { return resummarize_; }
  RegenerateButton* generateButton() const { return generate_; }
  SummaryMarkdownView* summaryView() const { return summary_; }
  QLabel* sourceLabel() const { return source_; }
  QWidget* firstSummaryRow() const { return firstSummary_; }
  ActionPointsPanel* actionPoints() const { return actionPoints_; }
  ClampedLabel* errorLabel() const;
  RegenerateButton* retryButton() const { return retry_; }

 private:
  void followRequestedSummary();
  void refresh();

  const MeetingList& list_;
  SelectedMeeting& selected_;
  MeetingLookup meeting_;
  RecordingController& recording_;
  RegenerateButton* resummarize_;
  SummaryMarkdownView* summary_;
  QLabel* source_;
  QWidget* firstSummary_;
  RegenerateButton* generate_;
  ActionPointsPanel* actionPoints_;
  RegenerateButton* retry_;
  FollowUpFailureLine* failure_;
  // The meeting of the last summary asked for here, until the worker ends its job.
  std::optional<QString> requestedFor_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
};

}  // namespace minutari::app
