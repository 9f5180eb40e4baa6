#pragma once

#include "app/detection/MeetingDetector.h"
#include "app/recording/RecordingController.h"
#include "app/recording/RecordingRecovery.h"
#include "app/shell/LaunchOptions.h"
#include "app/shell/PopoverActions.h"

#include <QDBusConnection>
#include <QMenu>
#include <QObject>
#include <QProcessEnvironment>

#include <functional>
#include <memory>

namespace minutari::app {

class DesktopNotifications;
class LaunchedAgain;
class LibraryWindows;
class NotificationHandler;
class OnboardingWindows;
class RecordingNotifications;
class RecordingPopover;
class SettingsWindows;
class TrayItem;
class UserDefaults;

// The application's start-up and the long-lived parts of its shell: the recording controller, the meeting
// prompts and the meeting detector, the tray item with its popover and menu, and the hooks driven by
// environment variables. Every step runs on the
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
    // Where the desktop's notification server is looked for.
    QDBusConnection notificationBus = QDBusConnection::sessionBus();
    // What the meeting detector watches; when empty, this machine's process table and audio server.
    std::function<MeetingDetector::Watchers()> detectorWatchers;
    // True when the installed copy is being started and this process should end.
    std::function<bool()> offerInstall;
    // Hears of later launches of the application once booted; none for no such hearing.
    LaunchedAgain* launches = nullptr;
    // Starts a new instance of the application.
    std::function<void()> relaunch;
    // Ends the event loop with a status.
    std::function<void(int)> exit;
    // Opens a folder in the file manager, then answers whether anything showed it.
    OpenFolder openFolder;
  };

  explicit AppDelegate(Services services, QObject* parent = nullptr);
  ~AppDelegate() override;

  void applicationDidFinishLaunching();
  // The user started the application while it runs: without a tray the popover is the way in.
  void applicationLaunchedAgain();
  // Ends the application the way its Quit does: a recording under way is stopped and saved first, then the
  // event loop ends. For a termination signal and the end of the desktop session, which nobody may be there to
  // answer, and for the user's Quit once answered.
  void quitAfterSaving();
  // The user's Quit (the tray menu's, the popover's and its Ctrl+Q): prompt edits not saved are settled first, as
  // closing the settings settles them, and a Cancel there keeps the application running.
  void quit();

  RecordingController& recording() { return *recording_; }
  NotificationHandler& notifications() { return *notifications_; }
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
  void startNotificationsAndDetector();
  void announceLowDiskSpace();
  MeetingDetector& detector();
  void showWithoutTray();
  void moveIntoTray();
  void toggleDemoMode();
  void handleAutoTestModes();
  void waitForDoneAndExit(int attempts);
  PopoverActions popoverActions();

  Services services_;
  LaunchOptions options_;
  std::unique_ptr<RecordingController> recording_;
  RecordingRecovery recovery_;
  std::unique_ptr<DesktopNotifications> desktopNotifications_;
  std::unique_ptr<NotificationHandler> notifications_;
  std::unique_ptr<RecordingNotifications> recordingNotifications_;
  // Made on first use.
  std::unique_ptr<MeetingDetector> detector_;
  std::unique_ptr<QMenu> menu_;
  std::unique_ptr<RecordingPopover> popover_;
  std::unique_ptr<TrayItem> tray_;
  bool booted_ = false;
  bool quitting_ = false;
};

}  // namespace minutari::app
