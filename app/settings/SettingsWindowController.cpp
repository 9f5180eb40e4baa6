#include "app/settings/SettingsWindowController.h"

#include "app/settings/SettingsWindow.h"
#include "app/shell/WindowActivation.h"
#include "app/support/UserDefaults.h"

namespace minutari::app {

SettingsWindowController& SettingsWindowController::shared() {
  // Lives until the application quits; never destroyed after its widgets' QApplication.
  static auto* controller = new SettingsWindowController(SettingsModel::thisMachine(), UserDefaults::standard());
  return *controller;
}

SettingsWindowController::SettingsWindowController(SettingsModel::Machine machine, UserDefaults& defaults)
    : model_(std::move(machine)), window_(std::make_unique<SettingsWindow>(model_, defaults)) {}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show() { showInFront(*window_); }

}  // namespace minutari::app
