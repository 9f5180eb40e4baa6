#pragma once

#include "app/onboarding/OnboardingSteps.h"
#include "app/platform/permissions/PermissionBackend.h"
#include "app/settings/SettingsModel.h"

#include <QObject>

#include <array>
#include <memory>

namespace minutari::app {

// The state of one run of the first-run setup: the page shown, the four permissions as last checked, the
// settings the later pages edit (a settings model of its own, loaded at creation) and whether the user is
// through. Checks run on the pool; while one runs its permission reads `checking`, and only the answer to
// the latest check of a permission counts.
class OnboardingModel : public QObject {
  Q_OBJECT

 public:
  enum class Permission { microphone = 0, audioCapture = 1, notifications = 2, screenRecording = 3 };

  OnboardingModel(std::shared_ptr<PermissionBackend> permissions, SettingsModel::Machine machine,
                  QObject* parent = nullptr);

  OnboardingStep step() const { return step_; }
  OnboardingPermissionState state(Permission permission) const { return states_.at(static_cast<size_t>(permission)); }
  OnboardingPermissionState microphoneState() const { return state(Permission::microphone); }
  OnboardingPermissionState audioCaptureState() const { return state(Permission::audioCapture); }
  OnboardingPermissionState notificationsState() const { return state(Permission::notifications); }
  OnboardingPermissionState screenRecordingState() const { return state(Permission::screenRecording); }
  SettingsModel& settings() { return settings_; }
  bool finished() const { return finished_; }
  // Whether the semantic-search page has switched semantic search on once in this run.
  bool didAutoEnableSemantic() const { return didAutoEnableSemantic_; }
  void setDidAutoEnableSemantic() { didAutoEnableSemantic_ = true; }

  // The microphone, notifications and screen recording; never the audio capture, which only its probe sets.
  void refreshAllPermissionStates();
  void refreshMicrophoneState();
  void refreshNotificationsState();
  void refreshScreenRecordingState();
  // Asking is checking again: a desktop shows no question of its own.
  void requestMicrophone();
  void requestNotifications();
  void probeAudioCapture();

  void next();
  void back();
  // Saves the settings, records in the core that the setup is complete, and ends this run.
  void finish();

  bool canOpenSystemSettings(const QString& kind) const;
  void openSystemSettings(const QString& kind);

  // Whether the page lets the user go on: no check may be running on the microphone, audio-capture and
  // notification pages.
  bool continueEnabled() const;

 Q_SIGNALS:
  void stepChanged();
  void permissionsChanged();
  void finishedChanged();

 private:
  void check(Permission permission, PermissionAnswer (PermissionBackend::*ask)());
  void moveTo(int raw);

  std::shared_ptr<PermissionBackend> permissions_;
  SettingsModel settings_;
  OnboardingStep step_ = OnboardingStep::welcome;
  std::array<OnboardingPermissionState, 4> states_{};
  std::array<quint64, 4> latestChecks_{};
  bool finished_ = false;
  bool didAutoEnableSemantic_ = false;
};

}  // namespace minutari::app
