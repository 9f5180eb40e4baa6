#pragma once

#include "app/recording/RecordingClock.h"
#include "app/recording/RecordingStates.h"
#include "app/recording/TranscriptionOutcomes.h"
#include "app/recording/WorkerJobTracker.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace minutari::app {

// Follows the core's worker as it transcribes and summarises: polls its stage, progress and queue while it
// has work, keeps what became of each transcription asked for in this run, and takes the steps after a
// transcription itself (the names from the window video, then the summary). Lives on the GUI thread.
class ProcessingMonitor : public QObject {
  Q_OBJECT
  Q_PROPERTY(TranscribeStage transcribeStage READ transcribeStage NOTIFY transcribeStageChanged)
  Q_PROPERTY(float transcribeProgress READ transcribeProgress NOTIFY transcribeProgressChanged)
  Q_PROPERTY(quint64 transcribeQueueDepth READ transcribeQueueDepth NOTIFY transcribeQueueDepthChanged)
  Q_PROPERTY(std::optional<QString> transcribeMeetingID READ transcribeMeetingID NOTIFY transcribeMeetingIDChanged)
  Q_PROPERTY(QString transcribePhrase READ transcribePhrase NOTIFY transcribePhraseChanged)
  Q_PROPERTY(qint64 transcribePositionMs READ transcribePositionMs NOTIFY transcribePositionChanged)
  Q_PROPERTY(qint64 transcribeTrackTotalMs READ transcribeTrackTotalMs NOTIFY transcribePositionChanged)
  Q_PROPERTY(std::optional<QString> recoveryStatus READ recoveryStatus WRITE setRecoveryStatus NOTIFY recoveryStatusChanged)
  Q_PROPERTY(std::optional<QString> followUpFailure READ followUpFailure NOTIFY followUpFailureChanged)

 public:
  // Without `transcribe` (runs started with MNUTA_NO_TRANSCRIBE) saved recordings are not queued and work an
  // earlier run left is not taken up.
  ProcessingMonitor(std::shared_ptr<RecordingClock> clock, bool transcribe, QObject* parent = nullptr);
  ~ProcessingMonitor() override;

  // (Re)starts the poll of the core's worker.
  void startTranscribePolling();
  bool isTranscribePolling() const { return transcribePoll_ != nullptr; }
  // Queues the transcription of a saved meeting, as after a recording's own stop.
  void queueTranscription(const QString& meetingID);
  // Queues the meeting's transcription again, as the detail's Retry does.
  void retryTranscription(const QString& meetingID);
  // Takes up the work an earlier run left queued or running on the worker, and the steps after a
  // transcription it had not made yet.
  void resumeInterruptedWork();
  // What became of the meeting's transcription in this run; none when nothing was asked of it.
  std::optional<TranscriptionOutcomes::Outcome> transcriptionOutcome(const QString& meetingID) const {
    return transcriptions_.of(meetingID);
  }

  // Texts for the views.
  std::optional<QString> transcribeStageLabel() const;
  std::optional<QString> transcribeTimecode() const;
  std::optional<QString> transcribePreviewPhrase() const;

  TranscribeStage transcribeStage() const { return transcribeStage_; }
  float transcribeProgress() const { return transcribeProgress_; }
  quint64 transcribeQueueDepth() const { return transcribeQueueDepth_; }
  std::optional<QString> transcribeMeetingID() const { return transcribeMeetingID_; }
  QString transcribePhrase() const { return transcribePhrase_; }
  qint64 transcribePositionMs() const { return transcribePositionMs_; }
  qint64 transcribeTrackTotalMs() const { return transcribeTrackTotalMs_; }
  // What the recovery of interrupted recordings is doing; shown as the processing status while nothing else is.
  std::optional<QString> recoveryStatus() const { return recoveryStatus_; }
  void setRecoveryStatus(std::optional<QString> status);
  // What failed after the transcription of the meeting whose work ended last (its summary, speaker names,
  // categories or names from the video), one a line, until those steps next succeed.
  std::optional<QString> followUpFailure() const { return followUpFailure_; }

 Q_SIGNALS:
  // Any published value changed.
  void changed();
  void transcribeStageChanged();
  void transcribeProgressChanged();
  void transcribeQueueDepthChanged();
  void transcribeMeetingIDChanged();
  void transcribePhraseChanged();
  void transcribePositionChanged();
  void recoveryStatusChanged();
  void followUpFailureChanged();
  void transcriptionOutcomesChanged();
  // A job of the worker ended for the meeting; a summary may have renamed its tracks.
  void jobEnded(const QString& meetingID);
  // A transcription the worker ran failed, for the reason the worker gives.
  void transcriptionFailed(const QString& meetingID, const QString& reason);
  // A summary job of the worker failed; the reason names the service it used.
  void summaryFailed(const QString& meetingID, const QString& reason);

 private:
  void tickTranscribe();
  void onJobEnded(const WorkerJobTracker::JobEnd& ended);
  void onWorkerFinished(const QString& meetingID, bool wasSummaryJob);
  void finishProcessing(const QString& justTranscribed);
  void requestSummary(const QString& meetingID);
  void outcomesChanged();
  void showFollowUpFailures(const QString& meetingID);

  std::shared_ptr<RecordingClock> clock_;
  bool transcribe_;
  TranscribeStage transcribeStage_ = TranscribeStage::idle;
  float transcribeProgress_ = 0.0F;
  quint64 transcribeQueueDepth_ = 0;
  std::optional<QString> transcribeMeetingID_;
  QString transcribePhrase_;
  qint64 transcribePositionMs_ = 0;
  qint64 transcribeTrackTotalMs_ = 0;
  std::optional<QString> recoveryStatus_;
  std::optional<QString> followUpFailure_;
  WorkerJobTracker workerJobs_;
  TranscriptionOutcomes transcriptions_;
  std::unique_ptr<RecordingClock::Timer> transcribePoll_;
};

}  // namespace minutari::app
