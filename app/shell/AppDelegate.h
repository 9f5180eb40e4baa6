#pragma once

#include "app/recording/RecordingController.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/PopoverActions.h"

#include <QMenu>
#include <QObject>
#include <QProcessEnvironment>

#include <functional>
#include <memory>

namespace minutari::app {

class LibraryWindows;
class OnboardingWindows;
class RecordingPopover;
class SettingsWindows;
class TrayItem;
class UserDefaults;

// The application's start-up and the long-lived parts of its shell: the recording controller, the tray
// item with its popover and menu, and the hooks driven by environment variables. Every step runs on the
// GUI thread and is logged, so the start-up can be followed.
class AppDelegate : public QObject {
  Q_OBJECT

 public:
  struct Services {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    UserDefaults* defaults = nullptr;
    LibraryWindows* library = nullptr;
    SettingsWindows* settings = nullptr;
    OnboardingWindows* onboarding = nullptr;
    RecordingController::Services recording;
    // True when the installed copy is being started and this process should end.
    std::function<bool()> offerInstall;
    // Starts a new instance of the application.
    std::function<void()> relaunch;
    // Ends the event loop with a status.
    std::function<void(int)> exit;
    // Opens a folder in the file manager.
    std::function<bool(const QUrl&)> openUrl;
  };

  explicit AppDelegate(Services services, QObject* parent = nullptr);
  ~AppDelegate() override;

  void applicationDidFinishLaunching();

  RecordingController& recording() { return *recording_; }
  bool isBooted() const { return booted_; }
  TrayItem* trayItem() const { return tray_.get(); }
  RecordingPopover* popover() const { return popover_.get(); }
  QMenu* trayMenu() const { return menu_.get(); }
  const LaunchOptions& options() const { return options_; }

 private:
  void step(const QString& what) const;
  void enableDemoLibrary();
  void buildMenu();
  void bootMainAppUI();
  void showWithoutTray();
  void toggleDemoMode();
  void handleAutoTestModes();
  void waitForDoneAndExit(int attempts);
  PopoverActions popoverActions();

  Services services_;
  LaunchOptions options_;
  std::unique_ptr<RecordingController> recording_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<RecordingPopover> popover_;
  std::unique_ptr<TrayItem> tray_;
  bool booted_ = false;
};

}  // namespace minutari::app
