#include "app/detail/SummaryPanel.h"

#include "app/detail/ActionPointsPanel.h"
#include "app/detail/FollowUpFailureLine.h"
#include "app/detail/PanelStyle.h"
#include "app/detail/SummaryMarkdownView.h"
#include "app/library/MeetingList.h"
#include "app/library/MeetingSearch.h"
#include "app/library/SelectedMeeting.h"
#include "app/recording/RecordingController.h"
#include "app/shell/RegenerateButton.h"

#include <QHBoxLayout>

namespace minutari::app {

SummaryPanel::SummaryPanel(const MeetingList& list, const MeetingSearch& search, SelectedMeeting& selected,
                           MeetingLookup meeting, RecordingController& recording, RemindersExporter& reminders,
                           QWidget* parent)
    : QWidget(parent), list_(list), selected_(selected), meeting_(std::move(meeting)), recording_(recording) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(14);
  auto* box = new TintedBox(10);
  outer->addWidget(box);
  outer->addWidget(dividerLine());

  QHBoxLayout* header = panelHeader(QStringLiteral("sparkles"), accentColor(*this), TextStyle::caption,
                                    QStringLiteral("Summary"), *this);
  resummarize_ = new RegenerateButton(recording, QStringLiteral("Re-summarize"), QStringLiteral("arrow.clockwise"),
                                      [this] { summarize(); });
  header->addWidget(resummarize_);
  box->stack()->addLayout(header);

  summary_ = new SummaryMarkdownView;
  summary_->setAccessibleName(QStringLiteral("Summary"));
  box->stack()->addWidget(summary_);
  source_ = plainLabel({}, TextStyle::caption2, QFont::Normal, tertiaryColor(*this));
  box->stack()->addWidget(source_);

  firstSummary_ = new QWidget;
  auto* offer = new QHBoxLayout(firstSummary_);
  offer->setContentsMargins(0, 0, 0, 0);
  offer->setSpacing(8);
  generate_ = new RegenerateButton(recording, QStringLiteral("Generate summary"), QStringLiteral("sparkles"),
                                   [this] { summarize(); });
  offer->addWidget(generate_);
  QLabel* hint = plainLabel(QStringLiteral("Runs in the background using the backend you picked in Settings."),
                            TextStyle::caption2, QFont::Normal, secondaryColor(*this));
  hint->setWordWrap(true);
  offer->addWidget(hint, 1);
  box->stack()->addWidget(firstSummary_);

  actionPoints_ = new ActionPointsPanel(list, selected, meeting_, reminders);
  box->stack()->addWidget(actionPoints_);

  retry_ = new RegenerateButton(recording, QStringLiteral("Retry"), QStringLiteral("arrow.clockwise"),
                                [this] { summarize(); });
  failure_ = new FollowUpFailureLine(retry_);
  box->stack()->addWidget(failure_);

  coalesced_.follow(list, {&MeetingList::selectedMeetingIDChanged, &MeetingList::meetingsChanged});
  coalesced_.follow(search, {&MeetingSearch::searchGroupsChanged});
  coalesced_.follow(selected, {&SelectedMeeting::selectedMeetingSummaryChanged,
                               &SelectedMeeting::selectedMeetingSummarySourceChanged,
                               &SelectedMeeting::selectedMeetingActionPointsChanged,
                               &SelectedMeeting::lastSummaryErrorChanged, &SelectedMeeting::isSummarizingChanged});
  followRequestedSummary();
  coalesced_.schedule();
}

// A requested summary is under way until the worker ends a job of the meeting, seen running or not. Only the
// failed run's own meeting shows its error, as the core kept it.
void SummaryPanel::followRequestedSummary() {
  ProcessingMonitor& processing = recording_.processing();
  connect(&processing, &ProcessingMonitor::jobEnded, this, [this](const QString& meetingID) {
    if (requestedFor_ != meetingID) return;
    requestedFor_.reset();
    selected_.setIsSummarizing(false);
  });
  connect(&processing, &ProcessingMonitor::summaryFailed, this, [this](const QString& meetingID) {
    if (meetingID == list_.selectedMeetingID()) selected_.refreshSummary(meetingID);
  });
}

ClampedLabel* SummaryPanel::errorLabel() const { return failure_->text(); }

void summarizeSelectedMeeting(const MeetingList& list, SelectedMeeting& selected, RecordingController& recording) {
  const auto meetingID = list.selectedMeetingID();
  if (!meetingID) return;
  selected.resummarize(*meetingID);
  if (!recording.processing().isTranscribePolling()) recording.processing().startTranscribePolling();
}

void SummaryPanel::summarize() {
  requestedFor_ = list_.selectedMeetingID();
  summarizeSelectedMeeting(list_, selected_, recording_);
}

void SummaryPanel::refresh() {
  const auto meetingID = list_.selectedMeetingID();
  const auto meeting = meetingID ? meeting_(*meetingID) : std::nullopt;
  const bool finished = meeting && meeting->status == QStringLiteral("done");
  const QString& summary = selected_.selectedMeetingSummary();
  const bool hasSummary = !summary.isEmpty();
  const bool hasActionPoints = !selected_.selectedMeetingActionPoints().isEmpty();
  const QString& error = selected_.lastSummaryError();
  setVisible(meeting && (finished || hasSummary || hasActionPoints || !error.isEmpty()));

  resummarize_->setVisible(hasSummary || hasActionPoints);
  summary_->setVisible(hasSummary);
  summary_->setText(hasSummary ? summary : QString());
  const QString& source = selected_.selectedMeetingSummarySource();
  source_->setVisible(hasSummary && !source.isEmpty());
  source_->setText(QStringLiteral("Generated by ") + source);
  firstSummary_->setVisible(!hasSummary && finished && !hasActionPoints);
  // As the core kept it: the step, the service that failed and its reason.
  failure_->setFailure(error.trimmed());
  // Busy only on the meeting the request was for; another meeting shown meanwhile can be asked for at once.
  const bool summarizing = selected_.isSummarizing() && requestedFor_ == meetingID;
  resummarize_->setBusy(summarizing, QStringLiteral("Summarizing…"));
  generate_->setBusy(summarizing, QStringLiteral("Summarizing…"));
  retry_->setBusy(summarizing, QStringLiteral("Summarizing…"));
}

}  // namespace minutari::app

