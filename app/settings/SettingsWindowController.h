#pragma once

#include "app/settings/SettingsModel.h"

#include <memory>

namespace minutari::app {

class SettingsWindow;
class UserDefaults;

// The settings of the running application: one model, which the shell loads at start-up (handing the API
// keys to the core), and its window, made hidden with it and shown on request.
class SettingsWindowController {
 public:
  static SettingsWindowController& shared();

  SettingsWindowController(SettingsModel::Machine machine, UserDefaults& defaults);
  ~SettingsWindowController();
  SettingsWindowController(const SettingsWindowController&) = delete;
  SettingsWindowController& operator=(const SettingsWindowController&) = delete;

  SettingsModel& model() { return model_; }
  SettingsWindow& window() { return *window_; }

  // Brings the window up in front, active, wherever it was.
  void show();

 private:
  SettingsModel model_;
  std::unique_ptr<SettingsWindow> window_;
};

}  // namespace minutari::app
