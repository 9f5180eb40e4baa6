#pragma once

// What the onboarding tests share: the settings tests' stand-in core, key store and home, a scripted
// permission backend, and the onboarding models made over them.

#include "app/onboarding/OnboardingModel.h"
#include "tests/app/settings/SettingsTestBench.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/ScriptedPermissions.h"

#include <QThreadPool>

#include <memory>

namespace minutari::app {

class OnboardingBench : public SettingsTestBench {
 public:
  OnboardingBench() { permissions->setAll(PermissionAnswer::granted); }
  // The pool's checks end before the stand-in core does.
  ~OnboardingBench() {
    permissions->release();
    QThreadPool::globalInstance()->waitForDone();
  }

  std::unique_ptr<OnboardingModel> makeModel() { return std::make_unique<OnboardingModel>(permissions, machine()); }

  // Waits until no permission of `model` is being checked.
  static bool settled(const OnboardingModel& model) {
    return test::waitFor([&] {
      for (auto permission : {OnboardingModel::Permission::microphone, OnboardingModel::Permission::audioCapture,
                              OnboardingModel::Permission::notifications, OnboardingModel::Permission::screenRecording}) {
        if (model.state(permission) == OnboardingPermissionState::checking) return false;
      }
      return true;
    });
  }

  std::shared_ptr<ScriptedPermissions> permissions = std::make_shared<ScriptedPermissions>();
};

}  // namespace minutari::app
