#include "app/recording/RecordingController.h"

#include "app/core/CoreRecords.h"
#include "app/library/LibraryAccess.h"
#include "app/library/VideoNameReading.h"
#include "app/platform/pulse/DefaultOutputWatcher.h"
#include "app/recording/DiskSpace.h"
#include "app/recording/MeetingApplication.h"
#include "app/recording/ProcessingTexts.h"
#include "app/support/AppEvents.h"
#include "app/support/GuiThread.h"
#include "app/support/Logging.h"
#include "app/system_audio/SystemTap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <future>

namespace minutari::app {

namespace {

using namespace std::chrono_literals;

constexpr auto tickInterval = 50ms;
constexpr auto transcribePollInterval = 500ms;
constexpr auto modelPollInterval = 500ms;
constexpr auto diskCheckInterval = 10s;
// Below this, a failed write is taken for a full disk.
constexpr int64_t fullDiskBytes = DiskSpace::megabyte;
constexpr int videoNamesBaseline = 70;
constexpr int videoNamesMaxFrames = 320;

std::optional<AudioOutputDevice> deviceWithId(const QList<AudioOutputDevice>& devices, uint32_t id) {
  for (const auto& device : devices) {
    if (device.id == id) return device;
  }
  return std::nullopt;
}

QString videoPathBeside(const QString& trackPath, const QString& meetingID) {
  return QFileInfo(trackPath).dir().filePath(meetingID + QStringLiteral(".window.mp4"));
}

bool isActive(Phase phase) { return phase == Phase::preparing || phase == Phase::recording; }
// From the start until the recording is saved or has failed.
bool isUnderWay(Phase phase) { return isActive(phase) || phase == Phase::stopping || phase == Phase::finalizing; }

}  // namespace

RecordingController::RecordingController() : RecordingController(Services{}) {}

RecordingController::RecordingController(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      windowCapture_(services_.windows, [this](const QString& meetingID) { return isCapturing(meetingID); }) {
  if (!services_.clock) services_.clock = RecordingClock::system();
  connect(&windowCapture_, &MeetingWindowCapture::started, this, [this](const QString& meetingID, const QString& title) {
    if (isCapturing(meetingID)) setWindowCapture(true, title);
  });
  followSystemCapture();
}

RecordingController::~RecordingController() = default;

// ---- life cycle ----

void RecordingController::preArm() {
  if (preArmedTap_ && preArmedTap_->activated()) return;
  if (isUnderWay(phase_)) return;
  startQueue_.post([this] {
    auto tap = std::make_shared<SystemTap>();
    if (auto activated = tap->activate(TapTarget::allOutput()); !activated) {
      qCWarning(lcRecordingController).noquote() << QStringLiteral("pre-arm failed: %1").arg(activated.error());
      return;
    }
    postTo(this, [this, tap] {
      if (isUnderWay(phase_) || recorder_.isRecording()) {
        tap->invalidate();
        return;
      }
      preArmedTap_ = tap;
      qCInfo(lcRecordingController) << "recording: tap pre-armed";
    });
  });
}

void RecordingController::dropPreArmedTap() {
  if (auto tap = std::exchange(preArmedTap_, nullptr)) tap->invalidate();
}

void RecordingController::start() {
  // The core would refuse a second recording, and taking its refusal for this one's failure would leave
  // the running capture with no way to stop it.
  if (isActive(phase_)) {
    qCWarning(lcRecordingController) << "recording start ignored: a recording is in progress";
    return;
  }
  const auto now = services_.clock->now();
  publish(lastError_, std::nullopt, &RecordingController::lastErrorChanged);
  publish(diskWarning_, std::nullopt, &RecordingController::diskWarningChanged);
  checkLibraryAccess();
  if (libraryProblem_) {
    qCWarning(lcRecordingController).noquote() << QStringLiteral("recording start refused: %1").arg(*libraryProblem_);
    publish(phase_, Phase::failed, &RecordingController::phaseChanged);
    publish(lastError_, *libraryProblem_, &RecordingController::lastErrorChanged);
    return;
  }
  if (refuseStartForDiskSpace()) return;
  publish(lastSavedMic_, std::nullopt, &RecordingController::lastSavedChanged);
  publish(lastSavedSys_, std::nullopt, &RecordingController::lastSavedChanged);
  startedAtClock_ = now;
  publish(elapsedSinceStartSecs_, 0.0, &RecordingController::elapsedSinceStartSecsChanged);
  health_.begin(now);
  notices_.clear();
  publish(warnings_, CaptureHealth::Warnings{}, &RecordingController::captureWarningsChanged);

  auto handle = takeRecord(ffi::recording_start());
  if (!handle) {
    failWithCoreReason(QStringLiteral("recording_start returned nil"));
    qCWarning(lcRecordingController).noquote() << QStringLiteral("recording_start failed: %1").arg(*lastError_);
    return;
  }
  const QString meetingID = handle->id;
  publish(recordingId_, meetingID, &RecordingController::recordingIdChanged);
  publish(phase_, Phase::preparing, &RecordingController::phaseChanged);
  qCInfo(lcRecordingController).noquote() << QStringLiteral("recording start id=%1 sys=%2").arg(meetingID, handle->sysPath);
  startPolling();
  if (!holdSavingRoom() && !diskReserve_.outOfSpace())
    qCWarning(lcRecordingController).noquote() << QStringLiteral("no disk reserve: %1").arg(diskReserve_.failure());
  diskPoll_ = services_.clock->repeat(diskCheckInterval, [this] { checkDiskSpace(); });

  if (pendingTargetBundleID_) {
    const QString bundleID = *pendingTargetBundleID_;
    const QString appName = pendingTargetAppName_.value_or(QString());
    const QString title = pendingTargetPID_ ? MeetingApplication::frontWindowTitle(*pendingTargetPID_) : QString();
    (void)takeResult(ffi::library_set_meeting_app(utf8(meetingID), utf8(bundleID), utf8(appName), utf8(title)),
                     u"library_set_meeting_app");
    if (ffi::settings_record_window()) {
      const QString videoPath = videoPathBeside(handle->micPath, meetingID);
      QMetaObject::invokeMethod(
          this, [this, meetingID, bundleID, appName, videoPath] {
            windowCapture_.startAutomatic(meetingID, bundleID, appName, videoPath);
          },
          Qt::QueuedConnection);
    }
  }
  pendingTargetBundleID_.reset();
  pendingTargetAppName_.reset();
  currentVideoURL_ = videoPathBeside(handle->sysPath, meetingID);
  setWindowCapture(false, QString());

  auto tap = std::exchange(preArmedTap_, nullptr);
  uint32_t meetingDevice = 0;
  if (pendingTargetPID_) {
    meetingDevice = MeetingApplication::outputDevice(*pendingTargetPID_);
    const auto named = deviceWithId(AudioDevices::outputs(), meetingDevice);
    const QString name = meetingDevice == 0 ? QStringLiteral("?") : named ? named->name : QString();
    qCInfo(lcRecordingController).noquote()
        << QStringLiteral("system tap: meeting pid=%1 device=%2 '%3'").arg(*pendingTargetPID_).arg(meetingDevice).arg(name);
    pendingTargetPID_.reset();
  }
  const uint32_t device = chooseCaptureDevice(meetingDevice, tap);

  followsDefaultOutput_ = true;
  refreshOutputDevices(device, meetingDevice);
  refreshMicDevices();
  startOutputDeviceListener();
  startSystemCapture(meetingID, handle->sysPath, device, std::move(tap));
}

// The meeting's own device when it is a real one, else the default output; a pre-armed tap is kept only
// when it already listens to that device.
uint32_t RecordingController::chooseCaptureDevice(uint32_t meetingDevice, std::shared_ptr<SystemTap>& tap) const {
  const auto defaultOutput = AudioDevices::defaultOutput();
  uint32_t device = defaultOutput ? defaultOutput->id : 0;
  const auto meeting = deviceWithId(AudioDevices::outputs(), meetingDevice);
  if (meetingDevice != 0 && meeting && !meeting->isVirtual) device = meetingDevice;
  // An armed tap always wraps a device, so none is kept when there is no device to capture.
  if (tap && tap->wrappedOutputDevice() != device) {
    tap->invalidate();
    tap.reset();
  }
  return device;
}

void RecordingController::startSystemCapture(const QString& meetingID, const QString& sysPath, uint32_t device,
                                             std::shared_ptr<SystemTap> tap) {
  QPointer<RecordingController> self(this);
  auto onFirstBuffer = [self] {
    if (self) self->handleFirstSysBuffer();
  };
  startQueue_.post([this, meetingID, sysPath, device, tap = std::move(tap), onFirstBuffer] {
    auto started = recorder_.start(sysPath, TapTarget::allOutput(), device, onFirstBuffer, tap);
    if (started) return;
    postTo(this, [this, meetingID, error = started.error()] {
      // A recording stopped meanwhile has gone its own way; its missing system track fails its saving.
      if (isCapturing(meetingID)) failCapture(QStringLiteral("sys start failed: ") + error);
    });
  });
}

void RecordingController::handleFirstSysBuffer() {
  Q_ASSERT(QThread::currentThread() == thread());
  if (phase_ != Phase::preparing) return;
  const auto marked = takeResult(ffi::recording_mark_sys_started());
  if (!marked.ok) return failCapture(QStringLiteral("mark_sys_started failed: ") + marked.message);
  publish(phase_, Phase::recording, &RecordingController::phaseChanged);
  qCInfo(lcRecordingController) << "recording: first sys buffer → mic started";
}

// The recorder's reports come from its queue; they count only for the recording still under way.
void RecordingController::followSystemCapture() {
  connect(&recorder_, &SystemAudioRecorder::captureInterrupted, this, [this](bool serverLost) {
    if (!isActive(phase_)) return;
    notices_.outputLost(serverLost);
    publish(warnings_, notices_.over(warnings_), &RecordingController::captureWarningsChanged);
  });
  connect(&recorder_, &SystemAudioRecorder::captureResumed, this, [this](const AudioOutputDevice& device) {
    if (!isActive(phase_)) return;
    notices_.outputResumed(device.name);
    publish(warnings_, notices_.over(warnings_), &RecordingController::captureWarningsChanged);
    publish(captureDeviceID_, device.id, &RecordingController::captureDeviceIDChanged);
  });
  connect(&recorder_, &SystemAudioRecorder::captureAbandoned, this, [this](const QString& reason) {
    if (isActive(phase_)) stopWithReason(QStringLiteral("Recording stopped: ") + reason);
  });
  connect(&recorder_, &SystemAudioRecorder::captureWriteFailed, this, &RecordingController::onSystemWriteFailed);
}

void RecordingController::checkLibraryAccess() {
  publish(libraryProblem_, LibraryAccess::problem(), &RecordingController::libraryProblemChanged);
}

bool RecordingController::refuseStartForDiskSpace() {
  recordingFolder_ = takeText(ffi::audio_dir_path());
  recordingBytesPerSecond_ = DiskSpace::bytesPerSecond(pendingTargetBundleID_ && ffi::settings_record_window());
  const auto free = DiskSpace::freeBytes(recordingFolder_);
  const auto refusal = free ? DiskSpace::startRefusal(*free, recordingBytesPerSecond_, recordingFolder_) : std::nullopt;
  if (!refusal) return false;
  qCWarning(lcRecordingController).noquote() << QStringLiteral("recording start refused: %1").arg(*refusal);
  publish(phase_, Phase::failed, &RecordingController::phaseChanged);
  publish(lastError_, *refusal, &RecordingController::lastErrorChanged);
  return true;
}

bool RecordingController::holdSavingRoom() {
  const double until = elapsedSinceStartSecs_ + 2 * std::chrono::duration<double>(diskCheckInterval).count();
  return diskReserve_.hold(recordingFolder_, DiskReserve::bytesFor(until));
}

void RecordingController::checkDiskSpace() {
  if (!isActive(phase_)) return;
  // Stopped while what is recorded can still be saved; the microphone's track, written by the core, would
  // otherwise fill the disk without a word.
  if (!holdSavingRoom() && diskReserve_.outOfSpace()) return stopWithReason(DiskSpace::fullReason());
  const auto free = DiskSpace::freeBytes(recordingFolder_);
  if (!free || diskWarning_ || !DiskSpace::runningLow(*free, recordingBytesPerSecond_)) return;
  const QString warning = DiskSpace::lowWarning(*free, recordingBytesPerSecond_);
  qCWarning(lcRecordingController).noquote() << warning;
  publish(diskWarning_, warning, &RecordingController::diskWarningChanged);
}

void RecordingController::onSystemWriteFailed(const QString& error) {
  if (!isActive(phase_)) return;
  const auto free = DiskSpace::freeBytes(recordingFolder_);
  stopWithReason(free && *free < fullDiskBytes
                     ? DiskSpace::fullReason()
                     : QStringLiteral("Recording stopped: the system audio could not be written (%1)").arg(error));
}

void RecordingController::stopWithReason(const QString& reason) {
  qCWarning(lcRecordingController).noquote() << reason;
  finishRecording(reason);
  publish(lastError_, reason, &RecordingController::lastErrorChanged);
}

void RecordingController::failCapture(const QString& error) {
  publish(phase_, Phase::failed, &RecordingController::phaseChanged);
  publish(lastError_, error, &RecordingController::lastErrorChanged);
  recorder_.stop();
  diskReserve_.release();
  ffi::recording_mark_failed(utf8(error));
  pollTimer_.reset();
  diskPoll_.reset();
  stopOutputDeviceListener();
  windowCapture_.stop(false);
  setWindowCapture(false, QString());
}

void RecordingController::failWithCoreReason(const QString& fallback) {
  const QString reason = takeText(ffi::recording_last_error());
  publish(phase_, Phase::failed, &RecordingController::phaseChanged);
  publish(lastError_, reason.isEmpty() ? fallback : reason, &RecordingController::lastErrorChanged);
}

void RecordingController::stop() { finishRecording(std::nullopt); }

void RecordingController::finishRecording(const std::optional<QString>& reason) {
  if (!isActive(phase_)) return;
  publish(phase_, Phase::stopping, &RecordingController::phaseChanged);
  publish(diskWarning_, std::nullopt, &RecordingController::diskWarningChanged);
  stopOutputDeviceListener();
  publish(warnings_, CaptureHealth::Warnings{}, &RecordingController::captureWarningsChanged);
  setWindowCapture(false, QString());
  // After a system capture still waiting to start, so that none begins once its recording has stopped.
  startQueue_.runAndWait([this] { recorder_.stop(); });
  // The room held for saving is given back once the system track is closed, before anything of the
  // saving is written: the window video's end, the reason, the row's end, the Opus tracks.
  diskReserve_.release();
  if (recordingId_) windowCapture_.stop(true);
  if (reason) ffi::recording_note_stop_reason(utf8(*reason));

  auto handle = takeRecord(ffi::recording_finish());
  pollTimer_.reset();
  diskPoll_.reset();
  if (!handle) return failWithCoreReason(QStringLiteral("recording_finish returned nil"));
  finalizeOpus(handle->id, handle->micPath, handle->sysPath);
}

void RecordingController::finalizeOpus(const QString& meetingID, const QString& micPCM, const QString& sysPCM) {
  if (recordingId_ == meetingID) {
    publish(phase_, Phase::finalizing, &RecordingController::phaseChanged);
    publish(saveProgress_, 0.0F, &RecordingController::saveProgressChanged);
  }
  // One job, in sequence; its steps reach the GUI thread in the order they were posted.
  QPointer<RecordingController> self(this);
  QThreadPool::globalInstance()->start([self, meetingID, micPCM, sysPCM, transcribe = services_.transcribe] {
    const auto onGuiThread = [self](auto step) {
      if (self) postTo(self.data(), std::move(step));
    };
    const auto progress = [self, onGuiThread, meetingID](float value) {
      onGuiThread([self, meetingID, value] {
        if (self->recordingId_ == meetingID) self->publish(self->saveProgress_, value, &RecordingController::saveProgressChanged);
      });
    };
    const auto fail = [self, onGuiThread, meetingID](const QString& message) {
      onGuiThread([self, meetingID, message] { self->failOpus(meetingID, message); });
    };
    // The two tracks are encoded at once, so that saving takes about one track's time.
    auto micConversion = std::async(std::launch::async, [micPCM] {
      return takeResult(ffi::recording_convert_opus_track(utf8(micPCM)));
    });
    const auto sys = takeResult(ffi::recording_convert_opus_track(utf8(sysPCM)));
    progress(0.5F);
    const auto mic = micConversion.get();
    if (!mic.ok) return fail(mic.message);
    if (!sys.ok) return fail(sys.message);
    progress(1.0F);
    const auto finalized = takeResult(ffi::recording_finalize_meeting(utf8(meetingID), utf8(mic.message),
                                                                      utf8(sys.message), transcribe));
    if (!finalized.ok) return fail(finalized.message);
    onGuiThread([=] { self->completeOpus(meetingID, micPCM, sysPCM, mic.message, sys.message, finalized.message); });
  });
}

void RecordingController::completeOpus(const QString& meetingID, const QString& micPCM, const QString& sysPCM,
                                       const QString& micOpus, const QString& sysOpus, const QString& finalPaths) {
  const auto lineBreak = finalPaths.indexOf(QLatin1Char('\n'));
  const QString firstLine = lineBreak < 0 ? finalPaths : finalPaths.left(lineBreak);
  const QString secondLine = lineBreak < 0 ? QString() : finalPaths.mid(lineBreak + 1);
  const QString finalMic = firstLine.isEmpty() ? micOpus : firstLine;
  const QString finalSys = secondLine.isEmpty() ? sysOpus : secondLine;
  for (const QString& raw : {micPCM, sysPCM}) {
    // Kept, the raw track only costs space; the meeting is saved either way.
    if (!QFile::remove(raw) && QFile::exists(raw))
      qCWarning(lcRecordingController).noquote() << QStringLiteral("raw track not removed: %1").arg(raw);
  }
  if (recordingId_ == meetingID) {
    publish(lastSavedMic_, finalMic, &RecordingController::lastSavedChanged);
    publish(lastSavedSys_, finalSys, &RecordingController::lastSavedChanged);
    publish(phase_, Phase::done, &RecordingController::phaseChanged);
    publish(saveProgress_, 0.0F, &RecordingController::saveProgressChanged);
  }
  qCInfo(lcRecordingController).noquote() << QStringLiteral("recording done: mic=%1 sys=%2").arg(finalMic, finalSys);
  startTranscribeIfEnabled(meetingID);
}

void RecordingController::failOpus(const QString& meetingID, const QString& message) {
  qCWarning(lcRecordingController).noquote() << QStringLiteral("opus failed: %1").arg(message);
  const QString error = QStringLiteral("opus: ") + message;
  ffi::recording_fail_meeting(utf8(meetingID), utf8(error));
  if (recordingId_ != meetingID) return;
  publish(phase_, Phase::failed, &RecordingController::phaseChanged);
  publish(lastError_, error, &RecordingController::lastErrorChanged);
  publish(saveProgress_, 0.0F, &RecordingController::saveProgressChanged);
}

void RecordingController::acknowledgeFinished() {
  if (phase_ == Phase::done || phase_ == Phase::failed) publish(phase_, Phase::idle, &RecordingController::phaseChanged);
}

bool RecordingController::isCapturing(const QString& meetingID) const {
  return recordingId_ == meetingID && isActive(phase_);
}

void RecordingController::setWindowCapture(bool active, const QString& title) {
  publish(windowCaptureActive_, active, &RecordingController::windowCaptureChanged);
  publish(windowCaptureTitle_, title, &RecordingController::windowCaptureChanged);
}

void RecordingController::setExportStatus(std::optional<QString> status) {
  publish(exportStatus_, std::move(status), &RecordingController::exportStatusChanged);
}

void RecordingController::setRecoveryStatus(std::optional<QString> status) {
  publish(recoveryStatus_, std::move(status), &RecordingController::recoveryStatusChanged);
}

// ---- processing follow-up ----

void RecordingController::startTranscribeIfEnabled(const QString& meetingID) {
  if (!services_.transcribe) return;
  retryTranscription(meetingID);
}

void RecordingController::retryTranscription(const QString& meetingID) {
  const auto queued = takeResult(ffi::transcribe_meeting(utf8(meetingID)));
  if (!queued.ok) {
    qCWarning(lcRecordingController).noquote() << QStringLiteral("transcribe enqueue failed: %1").arg(queued.message);
    transcriptions_.failed(meetingID, queued.message);
    Q_EMIT transcriptionOutcomesChanged();
    Q_EMIT changed();
    return;
  }
  transcriptions_.queued(meetingID);
  Q_EMIT transcriptionOutcomesChanged();
  Q_EMIT changed();
  workerJobs_.queued();
  qCInfo(lcRecordingController).noquote()
      << QStringLiteral("transcribe queued: %1 (depth=%2)").arg(meetingID).arg(ffi::transcribe_queue_depth());
  startTranscribePolling();
}

void RecordingController::queueTranscription(const QString& meetingID) { startTranscribeIfEnabled(meetingID); }

void RecordingController::resumeInterruptedWork() {
  if (!services_.transcribe) return;
  const QStringList followUps = takeTexts(ffi::transcribe_resume_interrupted());
  for (const QString& meetingID : followUps) finishProcessing(meetingID);
  if (ffi::transcribe_queue_depth() > 0 || takeText(ffi::transcribe_current_meeting())) {
    workerJobs_.queued();
    startTranscribePolling();
  }
}

void RecordingController::startTranscribePolling() {
  transcribePoll_.reset();
  workerJobs_.restart();
  transcribePoll_ = services_.clock->repeat(transcribePollInterval, [this] { tickTranscribe(); });
}

void RecordingController::tickTranscribe() {
  publish(transcribeProgress_, ffi::transcribe_progress(), &RecordingController::transcribeProgressChanged);
  publish(transcribeQueueDepth_, quint64{ffi::transcribe_queue_depth()}, &RecordingController::transcribeQueueDepthChanged);
  const auto current = takeText(ffi::transcribe_current_meeting());
  publish(transcribeMeetingID_, current, &RecordingController::transcribeMeetingIDChanged);
  const auto stage = transcribeStageFromRaw(ffi::transcribe_stage());
  const auto outcome = workerJobs_.observe(current, stage, transcribeQueueDepth_);
  for (const auto& ended : outcome.ended) onJobEnded(ended);
  if (stage) publish(transcribeStage_, *stage, &RecordingController::transcribeStageChanged);

  if (transcribeStage_ == TranscribeStage::transcribingMic || transcribeStage_ == TranscribeStage::transcribingSys) {
    publish(transcribePhrase_, takeText(ffi::transcribe_current_text()), &RecordingController::transcribePhraseChanged);
    publish(transcribePositionMs_, ffi::transcribe_position_ms(), &RecordingController::transcribePositionChanged);
    publish(transcribeTrackTotalMs_, ffi::transcribe_track_total_ms(), &RecordingController::transcribePositionChanged);
  } else {
    publish(transcribePhrase_, QString(), &RecordingController::transcribePhraseChanged);
  }
  if (outcome.stopPolling) {
    publish(transcribeMeetingID_, std::nullopt, &RecordingController::transcribeMeetingIDChanged);
    transcribePoll_.reset();
  }
}

// A failure is said where it belongs: a transcription's in the meeting's transcript, a summary's in its
// Summary box; neither is the recording's own error.
void RecordingController::onJobEnded(const WorkerJobTracker::JobEnd& ended) {
  followSavedFiles(ended.meetingID);
  const QString reason = ended.failed ? takeText(ffi::transcribe_last_error()) : QString();
  if (transcriptions_.jobEnded(ended, reason)) {
    Q_EMIT transcriptionOutcomesChanged();
    Q_EMIT changed();
    if (!ended.failed) onWorkerFinished(ended.meetingID, false);
    return;
  }
  if (ended.failed) {
    Q_EMIT summaryFailed(ended.meetingID, reason);
    return;
  }
  onWorkerFinished(ended.meetingID, !ended.wasTranscription);
}

// A summary may have renamed the tracks after their topic; the popover lists the files as they are now.
void RecordingController::followSavedFiles(const QString& meetingID) {
  if (recordingId_ != meetingID || !lastSavedMic_) return;
  const auto meeting = takeRecord(ffi::library_get_meeting(utf8(meetingID)));
  if (!meeting) return;
  publish(lastSavedMic_, meeting->micPath, &RecordingController::lastSavedChanged);
  publish(lastSavedSys_, meeting->sysPath, &RecordingController::lastSavedChanged);
}

void RecordingController::onWorkerFinished(const QString& meetingID, bool wasSummaryJob) {
  if (wasSummaryJob) {
    Q_EMIT AppEvents::instance().videoNamesUpdated(meetingID);
    return;
  }
  finishProcessing(meetingID);
}

void RecordingController::finishProcessing(const QString& justTranscribed) {
  const auto meeting = takeRecord(ffi::library_get_meeting(utf8(justTranscribed)));
  if (!meeting || meeting->status != QStringLiteral("done")) {
    ffi::transcribe_follow_up_done(utf8(justTranscribed));
    return;
  }
  QPointer<RecordingController> self(this);
  auto summarize = [self, justTranscribed] {
    if (self) self->requestSummary(justTranscribed);
  };
  if (meeting->windowPath.isEmpty()) {
    QMetaObject::invokeMethod(this, summarize, Qt::QueuedConnection);
    return;
  }
  videoNameReading().attribute(justTranscribed, meeting->windowPath, videoNamesBaseline, videoNamesMaxFrames,
                               [summarize](std::optional<int>) { summarize(); });
}

void RecordingController::requestSummary(const QString& meetingID) {
  const auto requested = takeResult(ffi::library_summarize(utf8(meetingID)));
  // Asked for, or refused for good: either way nothing is left to take up at the next start.
  ffi::transcribe_follow_up_done(utf8(meetingID));
  if (requested.ok) {
    workerJobs_.queued();
  } else {
    qCInfo(lcRecordingController).noquote()
        << QStringLiteral("summarize enqueue skipped for %1: %2").arg(meetingID, requested.message);
  }
  Q_EMIT AppEvents::instance().videoNamesUpdated(meetingID);
  if (!transcribePoll_) startTranscribePolling();
}

QString RecordingController::trayStatusLabel() const { return ProcessingTexts::trayStatusLabel(phase_, transcribeStage_); }

std::optional<QString> RecordingController::transcribeStageLabel() const {
  return ProcessingTexts::stageLabel(transcribeStage_);
}

std::optional<QString> RecordingController::detailedStatusText() const {
  if (auto text = ProcessingTexts::detailedStatusText(phase_, saveProgress_, transcribeStage_, transcribeProgress_))
    return text;
  return recoveryStatus_;
}

std::optional<QString> RecordingController::transcribeTimecode() const {
  return ProcessingTexts::timecode(transcribeStage_, transcribePositionMs_, transcribeTrackTotalMs_);
}

std::optional<QString> RecordingController::transcribePreviewPhrase() const {
  return ProcessingTexts::previewPhrase(transcribePhrase_);
}

bool RecordingController::isProcessing(const QString& meetingID) const {
  if (transcribeMeetingID_ == meetingID && isRunningStage(transcribeStage_)) return true;
  return recordingId_ == meetingID && (phase_ == Phase::stopping || phase_ == Phase::finalizing);
}

// ---- capture health, devices and models ----

void RecordingController::startPolling() {
  pollTimer_.reset();
  pollTimer_ = services_.clock->repeat(tickInterval, [this] { tick(); });
}

void RecordingController::tick() {
  const float level = recorder_.level();
  ffi::recording_update_sys_level(level);
  publish(sysLevel_, level, &RecordingController::sysLevelChanged);
  if (auto snapshot = takeRecord(ffi::recording_snapshot())) {
    publish(micLevel_, snapshot->micLevel, &RecordingController::micLevelChanged);
    publish(durationSecs_, quint64{snapshot->durationSecs}, &RecordingController::durationSecsChanged);
    if (snapshot->micLost) notices_.microphoneLost(snapshot->micReplacement);
  }
  const auto now = services_.clock->now();
  if (startedAtClock_) {
    const double since = std::chrono::duration<double>(now - *startedAtClock_).count();
    if (std::trunc(since * 10) != std::trunc(elapsedSinceStartSecs_ * 10))
      publish(elapsedSinceStartSecs_, since, &RecordingController::elapsedSinceStartSecsChanged);
  }
  publish(warnings_, notices_.over(health_.evaluate(phase_ == Phase::recording, level, micLevel_, now, warnings_)),
          &RecordingController::captureWarningsChanged);
  if (auto tap = recorder_.tap()) {
    const uint32_t device = tap->wrappedOutputDevice();
    if (device != 0) publish(captureDeviceID_, device, &RecordingController::captureDeviceIDChanged);
  }
}

void RecordingController::refreshOutputDevices(uint32_t capture, uint32_t meetingApp) {
  const auto devices = AudioDevices::outputs();
  const auto meeting = meetingApp == 0 ? std::nullopt : deviceWithId(devices, meetingApp);
  publish(outputDevices_, devices, &RecordingController::outputDevicesChanged);
  if (capture != 0) publish(captureDeviceID_, capture, &RecordingController::captureDeviceIDChanged);
  publish(meetingAppDeviceName_, meeting ? meeting->name : QString(), &RecordingController::meetingAppDeviceNameChanged);
}

void RecordingController::refreshMicDevices() {
  publish(micDevices_, takeText(ffi::mic_input_devices()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
          &RecordingController::micDevicesChanged);
  publish(selectedMicDevice_, takeText(ffi::mic_selected_input_device()), &RecordingController::selectedMicDeviceChanged);
}

void RecordingController::startOutputDeviceListener() {
  stopOutputDeviceListener();
  outputListener_ = std::make_unique<DefaultOutputWatcher>();
  connect(outputListener_.get(), &DefaultOutputWatcher::defaultOutputChanged, this,
          &RecordingController::handleDefaultOutputChanged, Qt::QueuedConnection);
}

void RecordingController::stopOutputDeviceListener() { outputListener_.reset(); }

void RecordingController::handleDefaultOutputChanged() {
  const auto devices = AudioDevices::outputs();
  publish(outputDevices_, devices, &RecordingController::outputDevicesChanged);
  const auto defaultOutput = AudioDevices::defaultOutput();
  if (!followsDefaultOutput_ || !isActive(phase_) || !defaultOutput) return;
  const auto device = deviceWithId(devices, defaultOutput->id);
  if (!device || device->isVirtual || device->id == captureDeviceID_) return;
  qCInfo(lcRecordingController).noquote()
      << QStringLiteral("output device changed → retargeting system tap to new default #%1 '%2'").arg(device->id).arg(device->name);
  publish(captureDeviceID_, device->id, &RecordingController::captureDeviceIDChanged);
  recorder_.retarget(device->id);
}

void RecordingController::selectOutputDevice(uint32_t id) {
  if (id == 0 || id == captureDeviceID_) return;
  followsDefaultOutput_ = false;
  publish(captureDeviceID_, id, &RecordingController::captureDeviceIDChanged);
  if (isActive(phase_)) recorder_.retarget(id);
}

void RecordingController::prefetchModel() {
  // Also while a prefetch is on its way and the core does not report it yet.
  if (prefetchInFlight_ || modelDownloadStatus_ == ModelDownloadStatus::checking ||
      modelDownloadStatus_ == ModelDownloadStatus::downloading)
    return;
  prefetchInFlight_ = true;
  startModelPolling();
  transcribeQueue_.post([this] {
    const auto prefetched = takeResult(ffi::model_prefetch_default());
    postTo(this, [this, prefetched] {
      prefetchInFlight_ = false;
      readModelDownload();
      modelPoll_.reset();
      if (prefetched.ok) {
        publish(modelDownloadError_, std::nullopt, &RecordingController::modelDownloadChanged);
        qCInfo(lcRecordingController).noquote() << QStringLiteral("model ready at %1").arg(prefetched.message);
      } else {
        publish(modelDownloadError_, prefetched.message, &RecordingController::modelDownloadChanged);
        qCWarning(lcRecordingController).noquote() << QStringLiteral("model prefetch failed: %1").arg(prefetched.message);
      }
    });
  });
}

void RecordingController::startModelPolling() {
  modelPoll_.reset();
  modelPoll_ = services_.clock->repeat(modelPollInterval, [this] { readModelDownload(); });
}

void RecordingController::readModelDownload() {
  publish(modelDownloadProgress_, ffi::model_download_progress(), &RecordingController::modelDownloadChanged);
  if (auto status = modelDownloadStatusFromRaw(ffi::model_download_status()))
    publish(modelDownloadStatus_, *status, &RecordingController::modelDownloadChanged);
}

void RecordingController::captureWindow() {
  if (windowCapture_.isRecording() || !currentVideoURL_ || !recordingId_ || !isCapturing(*recordingId_)) return;
  windowCapture_.startByHand(*recordingId_, *currentVideoURL_);
}

}  // namespace minutari::app
