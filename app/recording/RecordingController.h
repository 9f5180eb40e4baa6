#pragma once

#include "app/recording/CaptureDevices.h"
#include "app/recording/CaptureGaps.h"
#include "app/recording/CaptureHealth.h"
#include "app/recording/CaptureNotices.h"
#include "app/recording/MeetingTarget.h"
#include "app/recording/MeetingWindowCapture.h"
#include "app/recording/ModelPrefetch.h"
#include "app/recording/ProcessingMonitor.h"
#include "app/recording/RecordingClock.h"
#include "app/recording/RecordingDiskGuard.h"
#include "app/recording/RecordingStates.h"
#include "app/support/SerialQueue.h"
#include "app/system_audio/SystemAudioRecorder.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace minutari::app {

class SystemTap;

// Drives one recording from its start to a saved meeting. The core records the microphone; this controller
// captures the system output into the file the core named, optionally records the meeting application's
// window, has both tracks converted to Ogg Opus when the recording stops, and keeps the state the tray, the
// popover, the detector and the library read. Its parts publish the rest: the processing that follows
// (`processing()`), the devices (`devices()`), the speech model's prefetch (`models()`), the window video
// (`windowCapture()`) and the disk's room (`diskGuard()`). Lives on the GUI thread for the whole run; every published value is written there.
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
  Q_PROPERTY(std::optional<QString> recordingId READ recordingId NOTIFY recordingIdChanged)
  Q_PROPERTY(std::optional<FilePath> lastSavedMic READ lastSavedMic NOTIFY lastSavedChanged)
  Q_PROPERTY(std::optional<FilePath> lastSavedSys READ lastSavedSys NOTIFY lastSavedChanged)
  Q_PROPERTY(float saveProgress READ saveProgress NOTIFY saveProgressChanged)
  Q_PROPERTY(double elapsedSinceStartSecs READ elapsedSinceStartSecs NOTIFY elapsedSinceStartSecsChanged)

 public:
  using Phase = minutari::app::Phase;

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

  ProcessingMonitor& processing() { return processing_; }
  const ProcessingMonitor& processing() const { return processing_; }
  CaptureDevices& devices() { return devices_; }
  const CaptureDevices& devices() const { return devices_; }
  ModelPrefetch& models() { return models_; }
  const ModelPrefetch& models() const { return models_; }
  MeetingWindowCapture& windowCapture() { return windowCapture_; }
  const MeetingWindowCapture& windowCapture() const { return windowCapture_; }
  const RecordingDiskGuard& diskGuard() const { return diskGuard_; }

  // Life cycle of one recording.
  void preArm();
  // Records the meeting of `target`, or no application's with the empty target (a start by hand).
  void start(const MeetingTarget& target);
  // Never waits for a start still under way: then the capture is stopped behind it, so that none begins
  // once its recording has stopped, and the saving goes on from there on the GUI thread.
  void stop();
  void acknowledgeFinished();
  // Records a window the user picks; when no picker opens, what the user is told (see MeetingWindowCapture).
  std::optional<QString> captureWindow();

  // Texts for the views.
  QString trayStatusLabel() const;
  std::optional<QString> detailedStatusText() const;
  // The meeting is being saved or transcribed.
  bool isProcessing(const QString& meetingID) const;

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
  std::optional<QString> diskWarning() const { return diskGuard_.warning(); }
  // Set while the library cannot be opened or written: nothing can be recorded into it.
  std::optional<QString> libraryProblem() const { return libraryProblem_; }
  // Asks the core again whether the library can be used.
  void checkLibraryAccess();
  std::optional<FilePath> currentVideoURL() const { return currentVideoURL_; }
  std::optional<QString> recordingId() const { return recordingId_; }
  std::optional<FilePath> lastSavedMic() const { return lastSavedMic_; }
  std::optional<FilePath> lastSavedSys() const { return lastSavedSys_; }
  float saveProgress() const { return saveProgress_; }
  double elapsedSinceStartSecs() const { return elapsedSinceStartSecs_; }
  const SystemAudioRecorder& recorder() const { return recorder_; }

 Q_SIGNALS:
  // Any published value changed, of the controller or of one of its parts.
  void changed();
  void phaseChanged();
  void micLevelChanged();
  void sysLevelChanged();
  void durationSecsChanged();
  void lastErrorChanged();
  void captureWarningsChanged();
  void diskWarningChanged();
  void libraryProblemChanged();
  void recordingIdChanged();
  void lastSavedChanged();
  void saveProgressChanged();
  void elapsedSinceStartSecsChanged();
  // A start did not go ahead; `reason` is the error shown.
  void startRefused(const QString& reason);
  // The recording under way ended before the user stopped it, saved or failed for `reason`.
  void endedEarly(const QString& meetingID, const QString& reason);

 private:
  template <class T, class U>
  void publish(T& field, U&& value, void (RecordingController::*notify)());

  void startSystemCapture(const QString& meetingID, const FilePath& sysPath, uint32_t device,
                          std::shared_ptr<SystemTap> tap);
  void handleFirstSysBuffer();
  void followSystemCapture();
  void tick();
  // The start cannot go ahead: the recording fails at once with `reason`.
  void refuseStart(const QString& reason);
  // The meeting application's part of a start: the meeting is named after it and its window recorded.
  void recordFor(const MeetingTarget& target, const QString& meetingID, const FilePath& micPath);
  void onSystemWriteFailed(const QString& error);
  // Ends the recording the normal way, saving what was recorded, with `reason` shown and kept.
  void stopWithReason(const QString& reason);
  // Stops both tracks and saves them, the reason stored with the meeting when there is one.
  void finishRecording(const std::optional<QString>& reason);
  // The system capture is closed: the core ends the recording and its tracks are saved.
  void saveStoppedRecording(const std::optional<QString>& reason);
  // The recording cannot go on: everything that runs for it stops and the core is told.
  void failCapture(const QString& error);
  // The core gave no handle: its reason, or `fallback` when it gives none, becomes the error.
  void failWithCoreReason(const QString& fallback);
  void finalizeOpus(const QString& meetingID, const FilePath& micPCM, const FilePath& sysPCM);
  void completeOpus(const QString& meetingID, const FilePath& finalMic, const FilePath& finalSys);
  void failOpus(const QString& meetingID, const QString& message);
  // Takes in the silence either track got for audio that never came since the last call.
  void followMissedAudio();
  // Keeps the notes with the meeting that it does not have yet.
  void storeNotes(const std::vector<CaptureGaps::Note>& notes);
  bool isCapturing(const QString& meetingID) const;
  // A summary may have renamed the tracks after their topic; the popover lists the files as they are now.
  void followSavedFiles(const QString& meetingID);

  Services services_;
  Phase phase_ = Phase::idle;
  float micLevel_ = 0.0F;
  float sysLevel_ = 0.0F;
  quint64 durationSecs_ = 0;
  std::optional<QString> lastError_;
  CaptureHealth::Warnings warnings_;
  std::optional<FilePath> currentVideoURL_;
  std::optional<QString> recordingId_;
  std::optional<FilePath> lastSavedMic_;
  std::optional<FilePath> lastSavedSys_;
  SystemAudioRecorder recorder_;
  std::unique_ptr<RecordingClock::Timer> pollTimer_;
  CaptureHealth health_;
  CaptureNotices notices_;
  CaptureGaps gaps_;
  // How many of each track's stretches of silence `gaps_` has, whether the microphone's track is this
  // recording's, and the notes kept with the meeting so far.
  std::size_t micMissedKnown_ = 0;
  // The system track of the recording under way or last made, whose silence for missed audio is noted.
  FilePath sysTrack_;
  std::size_t sysMissedKnown_ = 0;
  bool micStarted_ = false;
  std::vector<CaptureGaps::Note> storedNotes_;
  RecordingDiskGuard diskGuard_;
  std::optional<QString> libraryProblem_;
  std::shared_ptr<SystemTap> preArmedTap_;
  float saveProgress_ = 0.0F;
  double elapsedSinceStartSecs_ = 0.0;
  std::optional<RecordingClock::Instant> startedAtClock_;
  // A start asked for while the stop waits behind a start: it runs once the core has finished that recording.
  std::optional<MeetingTarget> startWhenStopped_;
  ProcessingMonitor processing_;
  CaptureDevices devices_;
  ModelPrefetch models_;
  MeetingWindowCapture windowCapture_;
  // Last, so that it is destroyed first: what is still queued runs while everything else exists.
  SerialQueue startQueue_{QStringLiteral("RecordingController.start")};
};

}  // namespace minutari::app
