#pragma once

#include "app/onboarding/OnboardingModel.h"

#include <QSet>
#include <QStringList>

#include <array>
#include <condition_variable>
#include <mutex>

namespace minutari::app {

// A permission backend whose answers the test sets. While held, every check waits until released, so a
// test can see the `checking` state. Checks run on the pool: everything here is guarded.
class ScriptedPermissions : public PermissionBackend {
 public:
  using Permission = OnboardingModel::Permission;

  void setAnswer(Permission permission, PermissionAnswer answer) {
    const std::lock_guard lock(mutex_);
    answers_.at(static_cast<size_t>(permission)) = answer;
  }
  void setAll(PermissionAnswer answer) {
    for (Permission permission : {Permission::microphone, Permission::audioCapture, Permission::notifications,
                                  Permission::screenRecording})
      setAnswer(permission, answer);
  }
  void hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    {
      const std::lock_guard lock(mutex_);
      held_ = false;
    }
    released_.notify_all();
  }
  int checks(Permission permission) {
    const std::lock_guard lock(mutex_);
    return checks_.at(static_cast<size_t>(permission));
  }

  PermissionAnswer microphone() override { return answer(Permission::microphone); }
  PermissionAnswer audioCapture() override { return answer(Permission::audioCapture); }
  PermissionAnswer notifications() override { return answer(Permission::notifications); }
  PermissionAnswer screenRecording() override { return answer(Permission::screenRecording); }
  bool canOpenSystemSettings(const QString& kind) const override { return openable.contains(kind); }
  void openSystemSettings(const QString& kind) override { opened.append(kind); }

  // Kinds with a place to open, and the kinds opened (GUI thread only).
  QSet<QString> openable{QStringLiteral("microphone"), QStringLiteral("audio"), QStringLiteral("notifications")};
  QStringList opened;

 private:
  PermissionAnswer answer(Permission permission) {
    std::unique_lock lock(mutex_);
    ++checks_.at(static_cast<size_t>(permission));
    released_.wait(lock, [this] { return !held_; });
    return answers_.at(static_cast<size_t>(permission));
  }

  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  std::array<PermissionAnswer, 4> answers_{};
  std::array<int, 4> checks_{};
};

}  // namespace minutari::app
