#pragma once

#include "app/platform/pulse/AudioDevices.h"
#include "app/recording/CaptureHealth.h"
#include "app/recording/CaptureNotices.h"
#include "app/recording/DiskReserve.h"
#include "app/recording/MeetingWindowCapture.h"
#include "app/recording/RecordingClock.h"
#include "app/recording/RecordingStates.h"
#include "app/recording/TranscriptionOutcomes.h"
#include "app/recording/WorkerJobTracker.h"
#include "app/support/SerialQueue.h"
#include "app/system_audio/SystemAudioRecorder.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace minutari::app {

class DefaultOutputWatcher;
class SystemTap;

// Drives one recording from its start to a saved meeting, and follows the core's worker as it transcribes
// and summarises. The core records the microphone; this controller captures the system output into the
// file the core named, optionally records the meeting application's window, has both tracks converted to
// Ogg Opus when the recording stops, and keeps the state the tray, the popover, the detector and the
// library read. Lives on the GUI thread for the whole run; every published value is written there.
class RecordingController : public QObject {
  Q_OBJECT
  Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
  Q_PROPERTY(float micLevel READ micLevel NOTIFY micLevelChanged)
  Q_PROPERTY(float sysLevel READ sysLevel NOTIFY sysLevelChanged)
  Q_PROPERTY(quint64 durationSecs READ durationSecs NOTIFY durationSecsChanged)
  Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
  Q_PROPERTY(std::optional<QString> sysCaptureWarning READ sysCaptureWarning NOTIFY captureWarningsChanged)
  Q_PROPERTY(std::optional<QString> micCaptureWarning READ micCaptureWarning NOTIFY captureWarningsChanged)
  Q_PROPERTY(std::optional<QString> diskWarning READ diskWarning NOTIFY diskWarningChanged)
  Q_PROPERTY(std::optional<QString> libraryProblem READ libraryProblem NOTIFY libraryProblemChanged)
  Q_PROPERTY(QList<AudioOutputDevice> outputDevices READ outputDevices NOTIFY outputDevicesChanged)
  Q_PROPERTY(uint32_t captureDeviceID READ captureDeviceID NOTIFY captureDeviceIDChanged)
  Q_PROPERTY(QString meetingAppDeviceName READ meetingAppDeviceName NOTIFY meetingAppDeviceNameChanged)
  Q_PROPERTY(QStringList micDevices READ micDevices NOTIFY micDevicesChanged)
  Q_PROPERTY(QString selectedMicDevice READ selectedMicDevice NOTIFY selectedMicDeviceChanged)
  Q_PROPERTY(bool windowCaptureActive READ windowCaptureActive NOTIFY windowCaptureChanged)
  Q_PROPERTY(QString windowCaptureTitle READ windowCaptureTitle NOTIFY windowCaptureChanged)
  Q_PROPERTY(std::optional<QString> recordingId READ recordingId NOTIFY recordingIdChanged)
  Q_PROPERTY(std::optional<QString> lastSavedMic READ lastSavedMic NOTIFY lastSavedChanged)
  Q_PROPERTY(std::optional<QString> lastSavedSys READ lastSavedSys NOTIFY lastSavedChanged)
  Q_PROPERTY(TranscribeStage transcribeStage READ transcribeStage NOTIFY transcribeStageChanged)
  Q_PROPERTY(float transcribeProgress READ transcribeProgress NOTIFY transcribeProgressChanged)
  Q_PROPERTY(quint64 transcribeQueueDepth READ transcribeQueueDepth NOTIFY transcribeQueueDepthChanged)
  Q_PROPERTY(std::optional<QString> transcribeMeetingID READ transcribeMeetingID NOTIFY transcribeMeetingIDChanged)
  Q_PROPERTY(QString transcribePhrase READ transcribePhrase NOTIFY transcribePhraseChanged)
  Q_PROPERTY(qint64 transcribePositionMs READ transcribePositionMs NOTIFY transcribePositionChanged)
  Q_PROPERTY(qint64 transcribeTrackTotalMs READ transcribeTrackTotalMs NOTIFY transcribePositionChanged)
  Q_PROPERTY(ModelDownloadStatus modelDownloadStatus READ modelDownloadStatus NOTIFY modelDownloadChanged)
  Q_PROPERTY(float modelDownloadProgress READ modelDownloadProgress NOTIFY modelDownloadChanged)
  Q_PROPERTY(std::optional<QString> modelDownloadError READ modelDownloadError NOTIFY modelDownloadChanged)
  Q_PROPERTY(std::optional<QString> exportStatus READ exportStatus WRITE setExportStatus NOTIFY exportStatusChanged)
  Q_PROPERTY(std::optional<QString> recoveryStatus READ recoveryStatus WRITE setRecoveryStatus NOTIFY recoveryStatusChanged)
  Q_PROPERTY(float saveProgress READ saveProgress NOTIFY saveProgressChanged)
  Q_PROPERTY(double elapsedSinceStartSecs READ elapsedSinceStartSecs NOTIFY elapsedSinceStartSecsChanged)

 public:
  using Phase = minutari::app::Phase;
  using TranscribeStage = minutari::app::TranscribeStage;
  using ModelDownloadStatus = minutari::app::ModelDownloadStatus;

  struct Services {
    // Wall-clock time and Qt timers when none.
    std::shared_ptr<RecordingClock> clock;
    MeetingWindowCapture::Services windows;
    // Whether a saved recording goes on to its transcription (runs started with MNUTA_NO_TRANSCRIBE say no).
    bool transcribe = true;
  };

  RecordingController();
  explicit RecordingController(Services services, QObject* parent = nullptr);
  ~RecordingController() override;

  // Life cycle of one recording.
  void preArm();
  void start();
  void stop();
  void acknowledgeFinished();

  // Processing follow-up: (re)starts the poll of the core's worker.
  void startTranscribePolling();
  // Queues the transcription of a saved meeting, as after a recording's own stop.
  void queueTranscription(const QString& meetingID);
  // Takes up the work an earlier run left queued or running on the worker, and the steps after a
  // transcription it had not made yet.
  void resumeInterruptedWork();
  bool isTranscribePolling() const { return transcribePoll_ != nullptr; }
  // Queues the meeting's transcription again, as the detail's Retry does.
  void retryTranscription(const QString& meetingID);
  // What became of the meeting's transcription in this run; none when nothing was asked of it.
  std::optional<TranscriptionOutcomes::Outcome> transcriptionOutcome(const QString& meetingID) const {
    return transcriptions_.of(meetingID);
  }

  // Devices, models and the window video by hand.
  void selectOutputDevice(uint32_t id);
  void refreshMicDevices();
  void prefetchModel();
  void captureWindow();

  // Texts for the views.
  QString trayStatusLabel() const;
  std::optional<QString> transcribeStageLabel() const;
  std::optional<QString> detailedStatusText() const;
  std::optional<QString> transcribeTimecode() const;
  std::optional<QString> transcribePreviewPhrase() const;
  bool isProcessing(const QString& meetingID) const;

  // The meeting application of the next start, set by the detector right before it calls `start`.
  void setPendingTargetPID(std::optional<qint32> pid) { pendingTargetPID_ = pid; }
  void setPendingTargetBundleID(std::optional<QString> bundleID) { pendingTargetBundleID_ = std::move(bundleID); }
  void setPendingTargetAppName(std::optional<QString> appName) { pendingTargetAppName_ = std::move(appName); }
  std::optional<qint32> pendingTargetPID() const { return pendingTargetPID_; }
  std::optional<QString> pendingTargetBundleID() const { return pendingTargetBundleID_; }
  std::optional<QString> pendingTargetAppName() const { return pendingTargetAppName_; }
  // A tap armed ahead of a likely meeting; the detector drops it when the meeting does not come.
  std::shared_ptr<SystemTap> preArmedTap() const { return preArmedTap_; }
  void dropPreArmedTap();

  Phase phase() const { return phase_; }
  float micLevel() const { return micLevel_; }
  float sysLevel() const { return sysLevel_; }
  quint64 durationSecs() const { return durationSecs_; }
  std::optional<QString> lastError() const { return lastError_; }
  std::optional<QString> sysCaptureWarning() const { return warnings_.sys; }
  std::optional<QString> micCaptureWarning() const { return warnings_.mic; }
  // Set while the recording has less than ten minutes of disk space left.
  std::optional<QString> diskWarning() const { return diskWarning_; }
  // Set while the library cannot be opened or written: nothing can be recorded into it.
  std::optional<QString> libraryProblem() const { return libraryProblem_; }
  // Asks the core again whether the library can be used.
  void checkLibraryAccess();
  QList<AudioOutputDevice> outputDevices() const { return outputDevices_; }
  uint32_t captureDeviceID() const { return captureDeviceID_; }
  QString meetingAppDeviceName() const { return meetingAppDeviceName_; }
  QStringList micDevices() const { return micDevices_; }
  QString selectedMicDevice() const { return selectedMicDevice_; }
  bool windowCaptureActive() const { return windowCaptureActive_; }
  QString windowCaptureTitle() const { return windowCaptureTitle_; }
  std::optional<QString> currentVideoURL() const { return currentVideoURL_; }
  std::optional<QString> recordingId() const { return recordingId_; }
  std::optional<QString> lastSavedMic() const { return lastSavedMic_; }
  std::optional<QString> lastSavedSys() const { return lastSavedSys_; }
  TranscribeStage transcribeStage() const { return transcribeStage_; }
  float transcribeProgress() const { return transcribeProgress_; }
  quint64 transcribeQueueDepth() const { return transcribeQueueDepth_; }
  std::optional<QString> transcribeMeetingID() const { return transcribeMeetingID_; }
  QString transcribePhrase() const { return transcribePhrase_; }
  qint64 transcribePositionMs() const { return transcribePositionMs_; }
  qint64 transcribeTrackTotalMs() const { return transcribeTrackTotalMs_; }
  ModelDownloadStatus modelDownloadStatus() const { return modelDownloadStatus_; }
  float modelDownloadProgress() const { return modelDownloadProgress_; }
  std::optional<QString> modelDownloadError() const { return modelDownloadError_; }
  std::optional<QString> exportStatus() const { return exportStatus_; }
  // Written by the long library transfers, never by the controller itself.
  void setExportStatus(std::optional<QString> status);
  // What the recovery of interrupted recordings is doing; shown as the processing status while nothing else is.
  std::optional<QString> recoveryStatus() const { return recoveryStatus_; }
  void setRecoveryStatus(std::optional<QString> status);
  float saveProgress() const { return saveProgress_; }
  double elapsedSinceStartSecs() const { return elapsedSinceStartSecs_; }
  const SystemAudioRecorder& recorder() const { return recorder_; }

 Q_SIGNALS:
  // Any published value changed.
  void changed();
  void phaseChanged();
  void micLevelChanged();
  void sysLevelChanged();
  void durationSecsChanged();
  void lastErrorChanged();
  void captureWarningsChanged();
  void diskWarningChanged();
  void libraryProblemChanged();
  void outputDevicesChanged();
  void captureDeviceIDChanged();
  void meetingAppDeviceNameChanged();
  void micDevicesChanged();
  void selectedMicDeviceChanged();
  void windowCaptureChanged();
  void recordingIdChanged();
  void lastSavedChanged();
  void transcribeStageChanged();
  void transcribeProgressChanged();
  void transcribeQueueDepthChanged();
  void transcribeMeetingIDChanged();
  void transcribePhraseChanged();
  void transcribePositionChanged();
  void modelDownloadChanged();
  void exportStatusChanged();
  void recoveryStatusChanged();
  void saveProgressChanged();
  void elapsedSinceStartSecsChanged();
  void transcriptionOutcomesChanged();
  // A summary job of the worker failed; the reason names the service it used.
  void summaryFailed(const QString& meetingID, const QString& reason);

 private:
  // Sets a published value and announces it, only when it changes.
  template <class T, class U>
  void publish(T& field, U&& value, void (RecordingController::*notify)()) {
    if (field == value) return;
    field = std::forward<U>(value);
    Q_EMIT(this->*notify)();
    Q_EMIT changed();
  }

  // Life cycle.
  void startSystemCapture(const QString& meetingID, const QString& sysPath, uint32_t device,
                          std::shared_ptr<SystemTap> tap);
  uint32_t chooseCaptureDevice(uint32_t meetingDevice, std::shared_ptr<SystemTap>& tap) const;
  void handleFirstSysBuffer();
  void followSystemCapture();
  // Whether the library's disk has room to start; refuses the start with the reason when it has not.
  bool refuseStartForDiskSpace();
  void checkDiskSpace();
  // Holds room to save what will be recorded by the check after next; false when the disk is full.
  bool holdSavingRoom();
  void onSystemWriteFailed(const QString& error);
  // Ends the recording the normal way, saving what was recorded, with `reason` shown and kept.
  void stopWithReason(const QString& reason);
  // Stops both tracks and saves them, the reason stored with the meeting when there is one.
  void finishRecording(const std::optional<QString>& reason);
  // The recording cannot go on: everything that runs for it stops and the core is told.
  void failCapture(const QString& error);
  // The core gave no handle: its reason, or `fallback` when it gives none, becomes the error.
  void failWithCoreReason(const QString& fallback);
  void finalizeOpus(const QString& meetingID, const QString& micPCM, const QString& sysPCM);
  void completeOpus(const QString& meetingID, const QString& micPCM, const QString& sysPCM,
                    const QString& micOpus, const QString& sysOpus, const QString& finalPaths);
  void failOpus(const QString& meetingID, const QString& message);
  bool isCapturing(const QString& meetingID) const;
  void setWindowCapture(bool active, const QString& title);

  // Processing follow-up.
  void startTranscribeIfEnabled(const QString& meetingID);
  void tickTranscribe();
  void onWorkerFinished(const QString& meetingID, bool wasSummaryJob);
  void onJobEnded(const WorkerJobTracker::JobEnd& ended);
  void followSavedFiles(const QString& meetingID);
  void finishProcessing(const QString& justTranscribed);
  void requestSummary(const QString& meetingID);

  // Capture health, devices and models.
  void startPolling();
  void tick();
  void refreshOutputDevices(uint32_t capture, uint32_t meetingApp);
  void startOutputDeviceListener();
  void stopOutputDeviceListener();
  void handleDefaultOutputChanged();
  void startModelPolling();
  void readModelDownload();

  Services services_;
  Phase phase_ = Phase::idle;
  float micLevel_ = 0.0F;
  float sysLevel_ = 0.0F;
  quint64 durationSecs_ = 0;
  std::optional<QString> lastError_;
  CaptureHealth::Warnings warnings_;
  QList<AudioOutputDevice> outputDevices_;
  uint32_t captureDeviceID_ = 0;
  QString meetingAppDeviceName_;
  QStringList micDevices_;
  QString selectedMicDevice_;
  bool windowCaptureActive_ = false;
  QString windowCaptureTitle_;
  std::optional<QString> currentVideoURL_;
  std::optional<QString> recordingId_;
  std::optional<QString> lastSavedMic_;
  std::optional<QString> lastSavedSys_;
  TranscribeStage transcribeStage_ = TranscribeStage::idle;
  float transcribeProgress_ = 0.0F;
  quint64 transcribeQueueDepth_ = 0;
  std::optional<QString> transcribeMeetingID_;
  WorkerJobTracker workerJobs_;
  TranscriptionOutcomes transcriptions_;
  QString transcribePhrase_;
  qint64 transcribePositionMs_ = 0;
  qint64 transcribeTrackTotalMs_ = 0;
  ModelDownloadStatus modelDownloadStatus_ = ModelDownloadStatus::idle;
  float modelDownloadProgress_ = 0.0F;
  std::optional<QString> modelDownloadError_;
  bool prefetchInFlight_ = false;
  std::optional<QString> exportStatus_;
  std::optional<QString> recoveryStatus_;
  SystemAudioRecorder recorder_;
  std::unique_ptr<RecordingClock::Timer> pollTimer_;
  CaptureHealth health_;
  CaptureNotices notices_;
  std::optional<QString> diskWarning_;
  std::optional<QString> libraryProblem_;
  QString recordingFolder_;
  int64_t recordingBytesPerSecond_ = 0;
  DiskReserve diskReserve_;
  std::unique_ptr<RecordingClock::Timer> diskPoll_;
  bool followsDefaultOutput_ = true;
  std::unique_ptr<DefaultOutputWatcher> outputListener_;
  std::unique_ptr<RecordingClock::Timer> transcribePoll_;
  std::shared_ptr<SystemTap> preArmedTap_;
  float saveProgress_ = 0.0F;
  double elapsedSinceStartSecs_ = 0.0;
  std::optional<RecordingClock::Instant> startedAtClock_;
  std::unique_ptr<RecordingClock::Timer> modelPoll_;
  std::optional<qint32> pendingTargetPID_;
  std::optional<QString> pendingTargetBundleID_;
  std::optional<QString> pendingTargetAppName_;
  MeetingWindowCapture windowCapture_;
  // Last, so that they are destroyed first: what is still queued runs while everything else exists.
  SerialQueue startQueue_{QStringLiteral("RecordingController.start")};
  SerialQueue transcribeQueue_{QStringLiteral("RecordingController.transcribe")};
};

}  // namespace minutari::app
