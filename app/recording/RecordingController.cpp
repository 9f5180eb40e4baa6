#include "app/recording/RecordingController.h"

#include "app/bridge/CoreRecords.h"
#include "app/library/LibraryAccess.h"
#include "app/recording/DiskSpace.h"
#include "app/recording/MeetingApplication.h"
#include "app/recording/ProcessingTexts.h"
#include "app/recording/TrackSaving.h"
#include "app/support/GuiThread.h"
#include "app/support/Logging.h"
#include "app/support/Published.h"
#include "app/system_audio/SystemTap.h"

#include <QThread>

#include <cmath>

namespace minutari::app {

namespace {

using namespace std::chrono_literals;

constexpr auto tickInterval = 50ms;

FilePath videoPathBeside(const FilePath& trackPath, const QString& meetingID) {
  return trackPath.sibling(meetingID + QStringLiteral(".window.mp4"));
}

bool isActive(Phase phase) { return phase == Phase::preparing || phase == Phase::recording; }
// From the start until the recording is saved or has failed.
bool isUnderWay(Phase phase) { return isActive(phase) || phase == Phase::stopping || phase == Phase::finalizing; }

}  // namespace

RecordingController::RecordingController() : RecordingController(Services{}) {}

RecordingController::RecordingController(Services services, QObject* parent)
    : QObject(parent),
      services_{services.clock ? std::move(services.clock) : RecordingClock::system(), std::move(services.windows),
                services.transcribe},
      diskGuard_(services_.clock),
      processing_(services_.clock, services_.transcribe),
      devices_(recorder_, [this] { return isActive(phase_); }),
      models_(services_.clock),
      windowCapture_(services_.windows, [this](const QString& meetingID) { return isCapturing(meetingID); }) {
  connect(&processing_, &ProcessingMonitor::changed, this, &RecordingController::changed);
  connect(&processing_, &ProcessingMonitor::jobEnded, this, &RecordingController::followSavedFiles);
  connect(&devices_, &CaptureDevices::changed, this, &RecordingController::changed);
  connect(&models_, &ModelPrefetch::changed, this, &RecordingController::changed);
  connect(&processing_, &ProcessingMonitor::transcriptionFailed, &models_,
          [this](const QString&, const QString& reason) { models_.refetchLostModel(reason); });
  // The meetings that waited for a model are queued again by the core itself; their processing is followed.
  connect(&models_, &ModelPrefetch::modelsReady, this, [this] {
    if (!processing_.isTranscribePolling()) processing_.startTranscribePolling();
  });
  connect(&windowCapture_, &MeetingWindowCapture::windowCaptureChanged, this, &RecordingController::changed);
  connect(&diskGuard_, &RecordingDiskGuard::warningChanged, this, [this] {
    Q_EMIT diskWarningChanged();
    Q_EMIT changed();
  });
  connect(&diskGuard_, &RecordingDiskGuard::diskFull, this, [this](const QString& reason) {
    if (isActive(phase_)) stopWithReason(reason);
  });
  followSystemCapture();
}

RecordingController::~RecordingController() = default;

template <class T, class U>
void RecordingController::publish(T& field, U&& value, void (RecordingController::*notify)()) {
  publishAndAnnounce(this, field, std::forward<U>(value), notify);
}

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

void RecordingController::start(const MeetingTarget& target) {
  // The core would refuse a second recording, and taking its refusal for this one's failure would leave
  // the running capture with no way to stop it.
  if (isActive(phase_)) {
    qCWarning(lcRecordingController) << "recording start ignored: a recording is in progress";
    return;
  }
  if (phase_ == Phase::stopping) {
    qCInfo(lcRecordingController) << "recording start deferred: the last recording is being stopped";
    startWhenStopped_ = target;
    return;
  }
  const auto now = services_.clock->now();
  publish(lastError_, std::nullopt, &RecordingController::lastErrorChanged);
  diskGuard_.clearWarning();
  checkLibraryAccess();
  if (libraryProblem_) return refuseStart(*libraryProblem_);
  if (auto refusal = diskGuard_.startRefusal(!target.isEmpty() && ffi::settings_record_window()))
    return refuseStart(*refusal);
  publish(lastSavedMic_, std::nullopt, &RecordingController::lastSavedChanged);
  publish(lastSavedSys_, std::nullopt, &RecordingController::lastSavedChanged);
  startedAtClock_ = now;
  publish(elapsedSinceStartSecs_, 0.0, &RecordingController::elapsedSinceStartSecsChanged);
  health_.begin(now);
  gaps_.begin(now);
  micMissedKnown_ = 0;
  sysMissedKnown_ = 0;
  micStarted_ = false;
  storedNotes_.clear();
  notices_.clear();
  publish(warnings_, CaptureHealth::Warnings{}, &RecordingController::captureWarningsChanged);

  auto handle = takeRecord(ffi::recording_start());
  if (!handle) {
    failWithCoreReason(QStringLiteral("recording_start returned nil"));
    qCWarning(lcRecordingController).noquote() << QStringLiteral("recording_start failed: %1").arg(*lastError_);
    Q_EMIT startRefused(*lastError_);
    return;
  }
  const QString meetingID = handle->id;
  sysTrack_ = handle->sysPath;
  publish(recordingId_, meetingID, &RecordingController::recordingIdChanged);
  publish(phase_, Phase::preparing, &RecordingController::phaseChanged);
  qCInfo(lcRecordingController).noquote() << QStringLiteral("recording start id=%1 sys=%2").arg(meetingID, handle->sysPath.shown());
  pollTimer_ = services_.clock->repeat(tickInterval, [this] { tick(); });
  diskGuard_.watch(now);

  if (!target.isEmpty()) recordFor(target, meetingID, handle->micPath);
  currentVideoURL_ = videoPathBeside(handle->sysPath, meetingID);
  windowCapture_.hideCapture();

  auto tap = std::exchange(preArmedTap_, nullptr);
  const uint32_t meetingDevice = target.pid != 0 ? CaptureDevices::meetingApplicationDevice(target.pid) : 0;
  const uint32_t device = CaptureDevices::chooseCaptureDevice(meetingDevice, tap);
  devices_.beginRecording(device, meetingDevice);
  startSystemCapture(meetingID, handle->sysPath, device, std::move(tap));
}

void RecordingController::recordFor(const MeetingTarget& target, const QString& meetingID, const FilePath& micPath) {
  const QString title = target.pid != 0 ? MeetingApplication::frontWindowTitle(target.pid) : QString();
  (void)takeResult(ffi::library_set_meeting_app(utf8(meetingID), utf8(target.bundleID), utf8(target.appName), utf8(title)),
                   u"library_set_meeting_app");
  if (!ffi::settings_record_window()) return;
  const FilePath videoPath = videoPathBeside(micPath, meetingID);
  QMetaObject::invokeMethod(
      this, [this, meetingID, target, videoPath] {
        windowCapture_.startAutomatic(meetingID, target.bundleID, target.appName, videoPath);
      },
      Qt::QueuedConnection);
}

void RecordingController::startSystemCapture(const QString& meetingID, const FilePath& sysPath, uint32_t device,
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
  const auto marked = takeResult(ffi::recording_mark_sys_started(), u"recording_mark_sys_started");
  if (!marked.ok) return failCapture(QStringLiteral("mark_sys_started failed: ") + marked.message);
  micStarted_ = true;
  publish(phase_, Phase::recording, &RecordingController::phaseChanged);
  qCInfo(lcRecordingController) << "recording: first sys buffer → mic started";
}

// The recorder's reports come from its queue; they count only for the recording still under way.
void RecordingController::followSystemCapture() {
  connect(&recorder_, &SystemAudioRecorder::captureInterrupted, this, [this](bool serverLost) {
    if (!isActive(phase_)) return;
    gaps_.lost(CaptureGaps::Side::systemAudio, services_.clock->now());
    notices_.outputLost(serverLost);
    publish(warnings_, notices_.over(warnings_), &RecordingController::captureWarningsChanged);
  });
  connect(&recorder_, &SystemAudioRecorder::captureResumed, this, [this](const AudioOutputDevice& device) {
    if (!isActive(phase_)) return;
    gaps_.resumed(CaptureGaps::Side::systemAudio, services_.clock->now());
    notices_.outputResumed(device.name);
    publish(warnings_, notices_.over(warnings_), &RecordingController::captureWarningsChanged);
    devices_.captured(device.id);
  });
  connect(&recorder_, &SystemAudioRecorder::captureAbandoned, this, [this](const QString& reason) {
    if (isActive(phase_)) stopWithReason(QStringLiteral("Recording stopped: ") + reason);
  });
  connect(&recorder_, &SystemAudioRecorder::captureWriteFailed, this, &RecordingController::onSystemWriteFailed);
}

void RecordingController::tick() {
  const float level = recorder_.level();
  ffi::recording_update_sys_level(level);
  publish(sysLevel_, level, &RecordingController::sysLevelChanged);
  const auto now = services_.clock->now();
  if (auto snapshot = takeRecord(ffi::recording_snapshot())) {
    publish(micLevel_, snapshot->micLevel, &RecordingController::micLevelChanged);
    publish(durationSecs_, quint64{snapshot->durationSecs}, &RecordingController::durationSecsChanged);
    if (snapshot->micLost) notices_.microphoneLost(snapshot->micReplacement);
    // A replacement input records in place of the lost one: the track goes on with sound.
    if (snapshot->micLost && snapshot->micReplacement.isEmpty()) gaps_.lost(CaptureGaps::Side::microphone, now);
    else gaps_.resumed(CaptureGaps::Side::microphone, now);
  }
  followMissedAudio();
  storeNotes(gaps_.settledNotes(now));
  if (startedAtClock_) {
    const double since = std::chrono::duration<double>(now - *startedAtClock_).count();
    if (std::trunc(since * 10) != std::trunc(elapsedSinceStartSecs_ * 10))
      publish(elapsedSinceStartSecs_, since, &RecordingController::elapsedSinceStartSecsChanged);
  }
  publish(warnings_, notices_.over(health_.evaluate(phase_ == Phase::recording, level, micLevel_, now, warnings_)),
          &RecordingController::captureWarningsChanged);
  if (auto tap = recorder_.tap()) devices_.captured(tap->wrappedOutputDevice());
}

void RecordingController::checkLibraryAccess() {
  publish(libraryProblem_, LibraryAccess::problem(), &RecordingController::libraryProblemChanged);
}

void RecordingController::refuseStart(const QString& reason) {
  qCWarning(lcRecordingController).noquote() << QStringLiteral("recording start refused: %1").arg(reason);
  publish(phase_, Phase::failed, &RecordingController::phaseChanged);
  publish(lastError_, reason, &RecordingController::lastErrorChanged);
  Q_EMIT startRefused(reason);
}

void RecordingController::onSystemWriteFailed(const QString& error) {
  if (isActive(phase_)) stopWithReason(diskGuard_.writeFailureReason(error));
}

void RecordingController::stopWithReason(const QString& reason) {
  qCWarning(lcRecordingController).noquote() << reason;
  const QString meetingID = recordingId_.value_or(QString());
  finishRecording(reason);
  publish(lastError_, reason, &RecordingController::lastErrorChanged);
  Q_EMIT endedEarly(meetingID, reason);
}

void RecordingController::failCapture(const QString& error) {
  const bool started = phase_ == Phase::recording;
  publish(phase_, Phase::failed, &RecordingController::phaseChanged);
  publish(lastError_, error, &RecordingController::lastErrorChanged);
  recorder_.stop();
  diskGuard_.releaseRoom();
  ffi::recording_mark_failed(utf8(error));
  pollTimer_.reset();
  diskGuard_.stopWatching();
  devices_.endRecording();
  windowCapture_.stop(false);
  windowCapture_.hideCapture();
  if (started) Q_EMIT endedEarly(recordingId_.value_or(QString()), error);
  else Q_EMIT startRefused(error);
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
  diskGuard_.clearWarning();
  devices_.endRecording();
  publish(warnings_, CaptureHealth::Warnings{}, &RecordingController::captureWarningsChanged);
  windowCapture_.hideCapture();
  pollTimer_.reset();
  diskGuard_.stopWatching();
  if (startQueue_.isIdle()) {
    recorder_.stop();
    return saveStoppedRecording(reason);
  }
  // Behind the system capture still starting, so that none begins once its recording has stopped.
  startQueue_.post([this, reason] {
    recorder_.stop();
    postTo(this, [this, reason] {
      saveStoppedRecording(reason);
      if (auto target = std::exchange(startWhenStopped_, std::nullopt)) start(*target);
    });
  });
}

void RecordingController::saveStoppedRecording(const std::optional<QString>& reason) {
  // The room held for saving is given back once the system track is closed, before anything of the
  // saving is written: the window video's end, the reason, the row's end, the Opus tracks.
  diskGuard_.releaseRoom();
  if (recordingId_) windowCapture_.stop(true, reason == DiskSpace::fullReason());
  if (reason) ffi::recording_note_stop_reason(utf8(*reason));
  const auto end = services_.clock->now();
  auto handle = takeRecord(ffi::recording_finish());
  // After the finish, which completes the microphone's track with the last of its silence.
  if (recordingId_) {
    followMissedAudio();
    storeNotes(gaps_.notes(end));
  }
  if (!handle) {
    failWithCoreReason(QStringLiteral("recording_finish returned nil"));
    // The recording was stopped for a reason of its own: that is what the user is told.
    if (reason) publish(lastError_, *reason, &RecordingController::lastErrorChanged);
    return;
  }
  finalizeOpus(handle->id, handle->micPath, handle->sysPath);
}

void RecordingController::followMissedAudio() {
  gaps_.missedSince(CaptureGaps::Side::systemAudio, recorder_.filled(sysTrack_), sysMissedKnown_);
  if (!micStarted_) return;
  struct Stretch {
    std::chrono::milliseconds from;
    std::chrono::milliseconds length;
  };
  const auto micFilled = takeList(ffi::recording_mic_missed(), [](const ffi::MissedStretchFfiRef& stretch) {
    return Stretch{std::chrono::milliseconds(stretch.from_ms()), std::chrono::milliseconds(stretch.length_ms())};
  });
  gaps_.missedSince(CaptureGaps::Side::microphone, micFilled, micMissedKnown_);
}

void RecordingController::storeNotes(const std::vector<CaptureGaps::Note>& notes) {
  if (!recordingId_) return;
  const auto told = [](const std::vector<CaptureGaps::Note>& among, const CaptureGaps::Note& note) {
    return std::ranges::any_of(among, [&](const CaptureGaps::Note& other) { return other.text == note.text; });
  };
  for (const CaptureGaps::Note& note : notes) {
    if (told(storedNotes_, note)) continue;
    // A later account of a stretch already noted (the audio its track's clock found missing around it) takes
    // the place of the earlier note.
    const auto earlier = std::ranges::find_if(
        storedNotes_, [&](const CaptureGaps::Note& stored) { return !told(notes, stored) && note.tellsAgain(stored); });
    if (earlier == storedNotes_.end()) {
      (void)takeResult(ffi::library_add_recording_note(utf8(*recordingId_), utf8(note.text)), u"library_add_recording_note");
      storedNotes_.push_back(note);
      continue;
    }
    (void)takeResult(ffi::library_replace_recording_note(utf8(*recordingId_), utf8(earlier->text), utf8(note.text)),
                     u"library_replace_recording_note");
    *earlier = note;
  }
}

void RecordingController::finalizeOpus(const QString& meetingID, const FilePath& micPCM, const FilePath& sysPCM) {
  if (recordingId_ == meetingID) {
    publish(phase_, Phase::finalizing, &RecordingController::phaseChanged);
    publish(saveProgress_, 0.0F, &RecordingController::saveProgressChanged);
  }
  TrackSaving steps;
  steps.progress = [this, meetingID](float value) {
    if (recordingId_ == meetingID) publish(saveProgress_, value, &RecordingController::saveProgressChanged);
  };
  steps.failed = [this, meetingID](const QString& message) { failOpus(meetingID, message); };
  steps.saved = [this, meetingID](const FilePath& mic, const FilePath& sys) { completeOpus(meetingID, mic, sys); };
  saveTracks(this, meetingID, micPCM, sysPCM, services_.transcribe, std::move(steps));
}

void RecordingController::completeOpus(const QString& meetingID, const FilePath& finalMic, const FilePath& finalSys) {
  if (recordingId_ == meetingID) {
    publish(lastSavedMic_, finalMic, &RecordingController::lastSavedChanged);
    publish(lastSavedSys_, finalSys, &RecordingController::lastSavedChanged);
    publish(phase_, Phase::done, &RecordingController::phaseChanged);
    publish(saveProgress_, 0.0F, &RecordingController::saveProgressChanged);
  }
  qCInfo(lcRecordingController).noquote() << QStringLiteral("recording done: mic=%1 sys=%2").arg(finalMic.shown(), finalSys.shown());
  processing_.queueTranscription(meetingID);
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

std::optional<QString> RecordingController::captureWindow() {
  if (windowCapture_.isRecording() || !currentVideoURL_ || !recordingId_ || !isCapturing(*recordingId_))
    return std::nullopt;
  return windowCapture_.startByHand(*recordingId_, *currentVideoURL_);
}

void RecordingController::followSavedFiles(const QString& meetingID) {
  if (recordingId_ != meetingID || !lastSavedMic_) return;
  const auto meeting = takeRecord(ffi::library_get_meeting(utf8(meetingID)));
  if (!meeting) return;
  publish(lastSavedMic_, meeting->micPath, &RecordingController::lastSavedChanged);
  publish(lastSavedSys_, meeting->sysPath, &RecordingController::lastSavedChanged);
}

QString RecordingController::trayStatusLabel() const {
  return ProcessingTexts::trayStatusLabel(phase_, processing_.transcribeStage());
}

std::optional<QString> RecordingController::detailedStatusText() const {
  if (auto text = ProcessingTexts::detailedStatusText(phase_, saveProgress_, processing_.transcribeStage(),
                                                      processing_.transcribeProgress()))
    return text;
  return processing_.recoveryStatus();
}

bool RecordingController::isProcessing(const QString& meetingID) const {
  if (processing_.transcribeMeetingID() == meetingID && isRunningStage(processing_.transcribeStage())) return true;
  return recordingId_ == meetingID && (phase_ == Phase::stopping || phase_ == Phase::finalizing);
}

}  // namespace minutari::app
