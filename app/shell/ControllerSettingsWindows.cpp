#include "app/shell/ControllerSettingsWindows.h"

#include "app/settings/SettingsWindow.h"
#include "app/settings/SettingsWindowController.h"

namespace minutari::app {

ControllerSettingsWindows::ControllerSettingsWindows(Controller controller) : controller_(std::move(controller)) {}

void ControllerSettingsWindows::loadFromDisk() { controller_().model().loadFromDisk(); }

void ControllerSettingsWindows::show() { controller_().show(); }

bool ControllerSettingsWindows::settleUnsavedEdits() { return controller_().window().settleUnsavedPrompts(); }

}  // namespace minutari::app
