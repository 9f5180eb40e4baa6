#include "app/onboarding/OnboardingModel.h"

#include "app/bridge/CoreValues.h"
#include "app/support/Logging.h"
#include "app/support/PoolJob.h"

#include <tuple>

namespace minutari::app {

namespace {

OnboardingPermissionState stateOf(PermissionAnswer answer) {
  switch (answer) {
    case PermissionAnswer::granted:
      return OnboardingPermissionState::granted;
    case PermissionAnswer::denied:
      return OnboardingPermissionState::denied;
    case PermissionAnswer::unknown:
      break;
  }
  return OnboardingPermissionState::unknown;
}

}  // namespace

OnboardingModel::OnboardingModel(std::shared_ptr<PermissionBackend> permissions, SettingsModel::Machine machine,
                                 QObject* parent)
    : QObject(parent), permissions_(std::move(permissions)), settings_(std::move(machine)) {
  settings_.loadFromDisk();
  refreshAllPermissionStates();
}

void OnboardingModel::check(Permission permission, PermissionAnswer (PermissionBackend::*ask)()) {
  const auto index = static_cast<size_t>(permission);
  const quint64 checkNumber = ++latestChecks_.at(index);
  states_.at(index) = OnboardingPermissionState::checking;
  Q_EMIT permissionsChanged();
  runOnPool(
      this, [permissions = permissions_, ask] { return (permissions.get()->*ask)(); },
      [this, index, checkNumber](PermissionAnswer answer) {
        if (latestChecks_.at(index) != checkNumber) return;
        states_.at(index) = stateOf(answer);
        Q_EMIT permissionsChanged();
      });
}

void OnboardingModel::refreshAllPermissionStates() {
  refreshMicrophoneState();
  refreshNotificationsState();
  refreshScreenRecordingState();
}

void OnboardingModel::refreshMicrophoneState() { check(Permission::microphone, &PermissionBackend::microphone); }

void OnboardingModel::refreshNotificationsState() {
  check(Permission::notifications, &PermissionBackend::notifications);
}

void OnboardingModel::refreshScreenRecordingState() {
  check(Permission::screenRecording, &PermissionBackend::screenRecording);
}

void OnboardingModel::requestMicrophone() { refreshMicrophoneState(); }

void OnboardingModel::requestNotifications() { refreshNotificationsState(); }

void OnboardingModel::probeAudioCapture() { check(Permission::audioCapture, &PermissionBackend::audioCapture); }

void OnboardingModel::moveTo(int raw) {
  const auto target = onboardingStepFromRaw(raw);
  if (!target) return;
  step_ = *target;
  Q_EMIT stepChanged();
}

void OnboardingModel::next() { moveTo(static_cast<int>(step_) + 1); }

void OnboardingModel::back() { moveTo(static_cast<int>(step_) - 1); }

void OnboardingModel::finish() {
  if (finished_) return;
  settings_.save();
  std::ignore = takeResult(ffi::settings_set_onboarding_complete(true), u"settings_set_onboarding_complete");
  finished_ = true;
  Q_EMIT finishedChanged();
}

bool OnboardingModel::canOpenSystemSettings(const QString& kind) const {
  return permissions_->canOpenSystemSettings(kind);
}

void OnboardingModel::openSystemSettings(const QString& kind) { permissions_->openSystemSettings(kind); }

bool OnboardingModel::continueEnabled() const {
  switch (step_) {
    // The desktop is asked at creation, so every state but `checking` is its answer; `unknown` (no audio
    // server, no input device) is one the user cannot change here and must not keep them in the setup.
    case OnboardingStep::microphone:
      return microphoneState() != OnboardingPermissionState::checking;
    case OnboardingStep::audioCapture:
      return audioCaptureState() != OnboardingPermissionState::checking;
    case OnboardingStep::notifications:
      return notificationsState() != OnboardingPermissionState::checking;
    default:
      return true;
  }
}

}  // namespace minutari::app
