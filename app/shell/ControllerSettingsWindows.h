#pragma once

#include "app/shell/ShellWindows.h"

#include <functional>

namespace minutari::app {

class SettingsWindowController;

// The shell's hold on the application's settings: the one settings controller, made when first needed
// (at boot, with its window hidden).
class ControllerSettingsWindows : public SettingsWindows {
 public:
  using Controller = std::function<SettingsWindowController&()>;

  explicit ControllerSettingsWindows(Controller controller);

  void loadFromDisk() override;
  void show() override;
  bool settleUnsavedEdits() override;

 private:
  Controller controller_;
};

}  // namespace minutari::app
