#include "app/detection/MeetingDetector.h"

#include "app/bridge/CoreRecords.h"
#include "app/detection/AppLaunchWatcher.h"
#include "app/detection/AudioActivityWatcher.h"
#include "app/detection/DetectionLogging.h"

#include <QPointer>

namespace minutari::app {

namespace {

using namespace std::chrono_literals;

// A recording is under way: a start now would be refused.
bool busy(Phase phase) {
  return phase == Phase::preparing || phase == Phase::recording || phase == Phase::stopping || phase == Phase::finalizing;
}

}  // namespace

MeetingDetector::Watchers MeetingDetector::Watchers::system() {
  return {std::make_unique<AppLaunchWatcher>(1s), std::make_unique<AudioActivityWatcher>(1s)};
}

MeetingDetector::MeetingDetector(std::unique_ptr<RecordingControl> recording, MeetingPrompts& prompts,
                                 Watchers watchers, QObject* parent)
    : QObject(parent), recording_(std::move(recording)), prompts_(prompts), watchers_(std::move(watchers)) {}

MeetingDetector::~MeetingDetector() = default;

void MeetingDetector::start() {
  AppLaunchWatcher* launches = watchers_.launches.get();
  AudioActivityWatcher* audio = watchers_.audio.get();
  connect(launches, &AppLaunchWatcher::whitelistAppLaunched, this, [this] { recording_->preArm(); });
  connect(audio, &AudioActivityWatcher::meetingStarted, this, &MeetingDetector::handleMeetingStarted);
  connect(audio, &AudioActivityWatcher::meetingEnded, this, &MeetingDetector::handleMeetingEnded);
  connect(audio, &AudioActivityWatcher::inputStateSnapshot, this, &MeetingDetector::followInputMute);
  connect(audio, &AudioActivityWatcher::meetingReleased, this, &MeetingDetector::handleMeetingReleased);
  // A meeting held over an outage of the audio server whose recording gave up on it (or was stopped) would
  // otherwise go on, unrecorded and never prompted again, for as long as its application plays anything.
  connect(recording_.get(), &RecordingControl::recordingStopped, this, [this, audio] {
    if (activeBundle_) audio->release(*activeBundle_);
  });
  // The mute flag is the core's and outlives recordings, and the microphone's start clears it: a new
  // recording's microphone is on, unless the meeting it is for has its microphone muted right now.
  connect(recording_.get(), &RecordingControl::microphoneStarted, this,
          [this] { ffi::recording_set_mic_muted(activeBundle_.has_value() && activeInputMuted_); });
  connect(launches, &AppLaunchWatcher::applicationsChanged, this, &MeetingDetector::syncAudioWatcherGate);
  launches->start();
  syncAudioWatcherGate();
  qCInfo(lcMeetingDetector) << "detector started";
}

void MeetingDetector::handleMeetingStarted(const Detection& detection) {
  if (activeBundle_ == detection.bundleID) return;
  activeBundle_ = detection.bundleID;
  activeInputMuted_ = false;
  const auto app = takeRecord(ffi::detection_lookup_app(detection.bundleID.toStdString()));
  if (!app) {
    qCCritical(lcMeetingDetector).noquote() << QStringLiteral("no whitelist row for %1 — ignoring").arg(detection.bundleID);
    return;
  }
  const MeetingTarget target{static_cast<int32_t>(detection.pid), detection.bundleID, app->name};
  recording_->preArm();
  if (app->autoRecord) {
    qCInfo(lcMeetingDetector).noquote() << QStringLiteral("auto-recording %1").arg(detection.bundleID);
    // Only a recording that goes ahead is announced.
    if (busy(recording_->phase())) return;
    prompts_.postAutoStarted(app->name);
    startGuarded(target);
    return;
  }
  QPointer<MeetingDetector> guard(this);
  prompts_.postMeetingPrompt(detection.bundleID, app->name, [guard, target](MeetingPrompts::Choice choice) {
    if (guard) guard->answerPrompt(choice, target);
  });
}

void MeetingDetector::answerPrompt(MeetingPrompts::Choice choice, const MeetingTarget& target) {
  using Choice = MeetingPrompts::Choice;
  switch (choice) {
    case Choice::dismiss:
      recording_->dropPreArmedTap();
      return;
    case Choice::alwaysRecord:
      (void)takeResult(ffi::detection_set_auto_record(target.bundleID.toStdString(), true),
                       u"detection_set_auto_record");
      break;
    case Choice::timedOut:
      qCInfo(lcMeetingDetector) << "notification timed out → auto-start";
      break;
    case Choice::record:
      break;
  }
  startGuarded(target);
}

void MeetingDetector::startGuarded(const MeetingTarget& target) {
  if (busy(recording_->phase())) return;
  recording_->start(target);
}

void MeetingDetector::handleMeetingEnded(const Detection& detection) {
  if (activeBundle_ == detection.bundleID) activeBundle_.reset();
  // No recording may start after its meeting ended.
  prompts_.withdrawPrompt(detection.bundleID);
  ffi::recording_set_mic_muted(false);
  const Phase phase = recording_->phase();
  if (phase == Phase::preparing || phase == Phase::recording) {
    qCInfo(lcMeetingDetector) << "meeting ended → stopping recording";
    recording_->stop();
  } else {
    recording_->dropPreArmedTap();
  }
  syncAudioWatcherGate();
}

void MeetingDetector::handleMeetingReleased(const Detection& detection) {
  if (activeBundle_ != detection.bundleID) return;
  qCInfo(lcMeetingDetector).noquote() << QStringLiteral("meeting released: %1's next call is a new one").arg(detection.bundleID);
  activeBundle_.reset();
  syncAudioWatcherGate();
}

void MeetingDetector::followInputMute(const QHash<QString, bool>& takingInput) {
  if (!activeBundle_) return;
  activeInputMuted_ = !takingInput.value(*activeBundle_, false);
  ffi::recording_set_mic_muted(activeInputMuted_);
}

void MeetingDetector::syncAudioWatcherGate() {
  AudioActivityWatcher& audio = *watchers_.audio;
  if (anyWhitelistedAppRunning()) {
    if (audio.isPolling()) return;
    audio.start();
    qCInfo(lcMeetingDetector) << "audio poll resumed (whitelist app running)";
    return;
  }
  if (!audio.isPolling() || activeBundle_) return;
  audio.pause();
  qCInfo(lcMeetingDetector) << "audio poll paused (no whitelist app running)";
}

bool MeetingDetector::anyWhitelistedAppRunning() const {
  const QStringList enabled = takeTexts(ffi::detection_enabled_bundle_ids());
  const QSet<QString> running = watchers_.launches->runningApplications();
  return std::ranges::any_of(enabled, [&](const QString& entry) { return running.contains(entry); });
}

}  // namespace minutari::app
