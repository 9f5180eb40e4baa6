#include "app/recording/ProcessingMonitor.h"

#include "app/bridge/CoreRecords.h"
#include "app/library/LibraryReads.h"
#include "app/library/VideoNameReading.h"
#include "app/recording/ProcessingTexts.h"
#include "app/support/AppEvents.h"
#include "app/support/Logging.h"
#include "app/support/Published.h"

#include <QPointer>

namespace minutari::app {

namespace {

using namespace std::chrono_literals;

constexpr auto transcribePollInterval = 500ms;
constexpr int videoNamesBaseline = 70;
constexpr int videoNamesMaxFrames = 320;

}  // namespace

ProcessingMonitor::ProcessingMonitor(std::shared_ptr<RecordingClock> clock, bool transcribe, QObject* parent)
    : QObject(parent), clock_(std::move(clock)), transcribe_(transcribe) {}

ProcessingMonitor::~ProcessingMonitor() = default;

void ProcessingMonitor::setRecoveryStatus(std::optional<QString> status) {
  publishAndAnnounce(this, recoveryStatus_, std::move(status), &ProcessingMonitor::recoveryStatusChanged);
}

void ProcessingMonitor::showFollowUpFailures(const QString& meetingID) {
  QString failures = fetchFollowUpFailures(meetingID);
  publishAndAnnounce(this, followUpFailure_, failures.isEmpty() ? std::nullopt : std::optional(std::move(failures)),
                     &ProcessingMonitor::followUpFailureChanged);
}

void ProcessingMonitor::outcomesChanged() {
  Q_EMIT transcriptionOutcomesChanged();
  Q_EMIT changed();
}

void ProcessingMonitor::queueTranscription(const QString& meetingID) {
  if (!transcribe_) return;
  retryTranscription(meetingID);
}

void ProcessingMonitor::retryTranscription(const QString& meetingID) {
  const auto queued = takeResult(ffi::transcribe_meeting(utf8(meetingID)), u"transcribe_meeting");
  if (!queued.ok) {
    transcriptions_.failed(meetingID, queued.message);
    outcomesChanged();
    return;
  }
  transcriptions_.queued(meetingID);
  outcomesChanged();
  workerJobs_.queued();
  qCInfo(lcRecordingController).noquote()
      << QStringLiteral("transcribe queued: %1 (depth=%2)").arg(meetingID).arg(ffi::transcribe_queue_depth());
  startTranscribePolling();
}

void ProcessingMonitor::resumeInterruptedWork() {
  if (!transcribe_) return;
  const QStringList followUps = takeTexts(ffi::transcribe_resume_interrupted());
  for (const QString& meetingID : followUps) finishProcessing(meetingID);
  if (ffi::transcribe_queue_depth() > 0 || takeText(ffi::transcribe_current_meeting())) {
    workerJobs_.queued();
    startTranscribePolling();
  }
}

void ProcessingMonitor::startTranscribePolling() {
  transcribePoll_.reset();
  workerJobs_.restart();
  transcribePoll_ = clock_->repeat(transcribePollInterval, [this] { tickTranscribe(); });
}

void ProcessingMonitor::tickTranscribe() {
  publishAndAnnounce(this, transcribeProgress_, ffi::transcribe_progress(), &ProcessingMonitor::transcribeProgressChanged);
  publishAndAnnounce(this, transcribeQueueDepth_, quint64{ffi::transcribe_queue_depth()},
                     &ProcessingMonitor::transcribeQueueDepthChanged);
  const auto current = takeText(ffi::transcribe_current_meeting());
  publishAndAnnounce(this, transcribeMeetingID_, current, &ProcessingMonitor::transcribeMeetingIDChanged);
  const auto stage = transcribeStageFromRaw(ffi::transcribe_stage());
  const auto outcome = workerJobs_.observe(current, stage, transcribeQueueDepth_);
  for (const auto& ended : outcome.ended) onJobEnded(ended);
  if (stage) publishAndAnnounce(this, transcribeStage_, *stage, &ProcessingMonitor::transcribeStageChanged);

  if (transcribeStage_ == TranscribeStage::transcribingMic || transcribeStage_ == TranscribeStage::transcribingSys) {
    publishAndAnnounce(this, transcribePhrase_, takeText(ffi::transcribe_current_text()),
                       &ProcessingMonitor::transcribePhraseChanged);
    publishAndAnnounce(this, transcribePositionMs_, ffi::transcribe_position_ms(),
                       &ProcessingMonitor::transcribePositionChanged);
    publishAndAnnounce(this, transcribeTrackTotalMs_, ffi::transcribe_track_total_ms(),
                       &ProcessingMonitor::transcribePositionChanged);
  } else {
    publishAndAnnounce(this, transcribePhrase_, QString(), &ProcessingMonitor::transcribePhraseChanged);
  }
  if (outcome.stopPolling) {
    publishAndAnnounce(this, transcribeMeetingID_, std::nullopt, &ProcessingMonitor::transcribeMeetingIDChanged);
    transcribePoll_.reset();
  }
}

// A failure is said where it belongs: a transcription's in the meeting's transcript, a summary's in its
// Summary box; neither is the recording's own error.
void ProcessingMonitor::onJobEnded(const WorkerJobTracker::JobEnd& ended) {
  Q_EMIT jobEnded(ended.meetingID);
  showFollowUpFailures(ended.meetingID);
  const QString reason = ended.failed ? takeText(ffi::transcribe_last_error()) : QString();
  if (transcriptions_.jobEnded(ended, reason)) {
    outcomesChanged();
    if (ended.failed) Q_EMIT transcriptionFailed(ended.meetingID, reason);
    else onWorkerFinished(ended.meetingID, false);
    return;
  }
  if (ended.failed) {
    Q_EMIT summaryFailed(ended.meetingID, reason);
    return;
  }
  onWorkerFinished(ended.meetingID, !ended.wasTranscription);
}

void ProcessingMonitor::onWorkerFinished(const QString& meetingID, bool wasSummaryJob) {
  if (wasSummaryJob) {
    Q_EMIT AppEvents::instance().videoNamesUpdated(meetingID);
    return;
  }
  finishProcessing(meetingID);
}

void ProcessingMonitor::finishProcessing(const QString& justTranscribed) {
  const auto meeting = takeRecord(ffi::library_get_meeting(utf8(justTranscribed)));
  if (!meeting || meeting->status != QStringLiteral("done")) {
    ffi::transcribe_follow_up_done(utf8(justTranscribed));
    return;
  }
  QPointer<ProcessingMonitor> self(this);
  auto summarize = [self, justTranscribed] {
    if (self) self->requestSummary(justTranscribed);
  };
  if (meeting->windowPath.isEmpty()) {
    QMetaObject::invokeMethod(this, summarize, Qt::QueuedConnection);
    return;
  }
  videoNameReading().attribute(justTranscribed, meeting->windowPath, videoNamesBaseline, videoNamesMaxFrames,
                               [self, justTranscribed, summarize](std::optional<int>) {
                                 if (self) self->showFollowUpFailures(justTranscribed);
                                 summarize();
                               });
}

void ProcessingMonitor::requestSummary(const QString& meetingID) {
  // A refusal (summaries turned off, no service set up) is for good: nothing is left to take up at the next
  // start either way.
  const auto requested = takeResult(ffi::library_summarize(utf8(meetingID)), u"library_summarize");
  ffi::transcribe_follow_up_done(utf8(meetingID));
  if (requested.ok) workerJobs_.queued();
  Q_EMIT AppEvents::instance().videoNamesUpdated(meetingID);
  if (!transcribePoll_) startTranscribePolling();
}

std::optional<QString> ProcessingMonitor::transcribeStageLabel() const {
  return ProcessingTexts::stageLabel(transcribeStage_);
}

std::optional<QString> ProcessingMonitor::transcribeTimecode() const {
  return ProcessingTexts::timecode(transcribeStage_, transcribePositionMs_, transcribeTrackTotalMs_);
}

std::optional<QString> ProcessingMonitor::transcribePreviewPhrase() const {
  return ProcessingTexts::previewPhrase(transcribePhrase_);
}

}  // namespace minutari::app
