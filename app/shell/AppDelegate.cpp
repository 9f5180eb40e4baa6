#include "app/shell/AppDelegate.h"

#include "app/bridge/CoreValues.h"
#include "app/detection/AppLaunchWatcher.h"
#include "app/detection/AudioActivityWatcher.h"
#include "app/detection/ControllerRecordingControl.h"
#include "app/detection/NotificationHandler.h"
#include "app/platform/notifications/DesktopNotifications.h"
#include "app/platform/updater/UpdaterController.h"
#include "app/shell/AboutPanel.h"
#include "app/shell/DemoModeShortcut.h"
#include "app/shell/LaunchedAgain.h"
#include "app/shell/RecordingNotifications.h"
#include "app/shell/RecordingPopover.h"
#include "app/shell/ShellWindows.h"
#include "app/shell/TrayItem.h"
#include "app/support/Logging.h"
#include "app/support/UserDefaults.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <tuple>

namespace minutari::app {

namespace {

constexpr int donePollMs = 250;
constexpr int donePollAttempts = 60;

QString pathOrDash(const std::optional<FilePath>& path) { return path ? path->shown() : QStringLiteral("-"); }

RecordingController::Services recordingServices(RecordingController::Services services, const LaunchOptions& options) {
  services.transcribe = !options.noTranscribe;
  return services;
}

}  // namespace

AppDelegate::AppDelegate(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      options_(LaunchOptions::read(services_.environment, *services_.defaults)),
      recording_(std::make_unique<RecordingController>(recordingServices(services_.recording, options_))),
      recovery_({.showStatus = [this](std::optional<QString> status) { recording_->processing().setRecoveryStatus(std::move(status)); },
                 .recovered =
                     [this](const QString& meetingID) {
                       recording_->processing().queueTranscription(meetingID);
                       recordingNotifications_->recovered(meetingID);
                     },
                 .transcribe = !options_.noTranscribe}),
      desktopNotifications_(std::make_unique<DesktopNotifications>(services_.notificationBus)),
      notifications_(std::make_unique<NotificationHandler>(*desktopNotifications_)),
      recordingNotifications_(std::make_unique<RecordingNotifications>(
          *desktopNotifications_,
          RecordingNotifications::Services{
              .popoverShown = [this] { return popover_ && popover_->isVisible(); },
              .openMeeting = [this](const QString& meetingID) { services_.library->showMeeting(meetingID); }})) {
  connect(recording_.get(), &RecordingController::startRefused, recordingNotifications_.get(),
          &RecordingNotifications::startRefused);
  connect(recording_.get(), &RecordingController::endedEarly, recordingNotifications_.get(),
          &RecordingNotifications::endedEarly);
}

AppDelegate::~AppDelegate() {
  // The popover and the tray item watch the controller; they go first.
  tray_.reset();
  popover_.reset();
}

void AppDelegate::step(const QString& what) const {
  qCInfo(lcApplication).noquote() << QStringLiteral("start-up: %1").arg(what);
}

void AppDelegate::applicationDidFinishLaunching() {
  if (options_.demoMode) enableDemoLibrary();
  buildMenu();
  step(QStringLiteral("install offer"));
  if (services_.offerInstall()) {
    step(QStringLiteral("starting the installed copy"));
    services_.exit(0);
    return;
  }
  const bool onboardingDecided = options_.autoBothTest || options_.skipOnboarding || options_.demoMode ||
                                 ffi::settings_onboarding_complete();
  if (onboardingDecided) {
    bootMainAppUI();
    return;
  }
  step(QStringLiteral("onboarding"));
  QPointer<AppDelegate> self(this);
  services_.onboarding->present([self] {
    if (self) self->bootMainAppUI();
  });
}

void AppDelegate::enableDemoLibrary() {
  step(QStringLiteral("demo library"));
  // The first call into the core, so that its database opens on the demo library.
  std::ignore = takeResult(ffi::demo_mode_enable(), u"demo_mode_enable");
}

void AppDelegate::buildMenu() {
  step(QStringLiteral("menu"));
  menu_ = std::make_unique<QMenu>();
  menu_->addAction(QStringLiteral("About Minutari"), this, [] { AboutPanel::showShared(); });
  // Made now, so the updater is ready before anything else of the shell.
  UpdaterController& updater = UpdaterController::shared();
  menu_->addAction(QStringLiteral("Check for Updates…"), &updater, &UpdaterController::checkForUpdates)
      ->setVisible(UpdaterController::hasFeed());
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("Quit Minutari"), this, [this] { quit(); });
}

void AppDelegate::bootMainAppUI() {
  if (booted_) return;
  booted_ = true;
  step(QStringLiteral("tray item"));
  recording_->checkLibraryAccess();
  popover_ = std::make_unique<RecordingPopover>();
  popoverActions().connect(*popover_);
  tray_ = std::make_unique<TrayItem>(*recording_, *popover_, [this] { return notifications_->authorizationStatus(); });
  connect(notifications_.get(), &NotificationHandler::authorizationStatusChanged, tray_.get(), &TrayItem::scheduleRefresh);
  if (tray_->icon()) tray_->icon()->setContextMenu(menu_.get());
  connect(tray_.get(), &TrayItem::iconAppeared, this, &AppDelegate::moveIntoTray);
  announceLowDiskSpace();
  step(QStringLiteral("library"));
  services_.library->attach(*recording_);
  step(QStringLiteral("settings"));
  services_.settings->loadFromDisk();
  step(QStringLiteral("interrupted work"));
  recording_->processing().resumeInterruptedWork();
  recovery_.start();
  startNotificationsAndDetector();
  if (!options_.noTranscribe) {
    step(QStringLiteral("model prefetch"));
    recording_->models().prefetchModel();
  }
  step(QStringLiteral("demo shortcut"));
  qApp->installEventFilter(new DemoModeShortcut([this] { toggleDemoMode(); }, this));
  if (!tray_->icon()) showWithoutTray();
  if (services_.launches) {
    connect(services_.launches, &LaunchedAgain::launched, this, &AppDelegate::applicationLaunchedAgain);
    services_.launches->listen();
  }
  handleAutoTestModes();
}

// Beside the popover's banner, for a user who is in the meeting and not looking at the popover.
void AppDelegate::announceLowDiskSpace() {
  connect(recording_.get(), &RecordingController::diskWarningChanged, this, [this] {
    const auto warning = recording_->diskWarning();
    if (!warning) return;
    desktopNotifications_->notify({.summary = QStringLiteral("Minutari"), .body = *warning}, [](auto posted) {
      if (!posted) qCWarning(lcApplication).noquote() << QStringLiteral("disk notification failed: %1").arg(posted.error());
    });
  });
}

// A launch from the desktop's menu while running is how a user asks for the application: the popover
// opens at the tray item, or, where the desktop shows no tray, the library window comes to the front.
void AppDelegate::applicationLaunchedAgain() {
  if (!booted_) {
    step(QStringLiteral("launched again"));
    return;
  }
  if (tray_->icon()) {
    step(QStringLiteral("launched again: showing the popover at the tray item"));
    tray_->showPopoverAtItem();
  } else {
    step(QStringLiteral("launched again: showing the library window"));
    services_.library->showLibrary();
  }
}

void AppDelegate::quitAfterSaving() {
  if (quitting_) return;
  quitting_ = true;
  step(QStringLiteral("quit"));
  recording_->stop();
  const auto saved = [this] {
    const Phase phase = recording_->phase();
    return phase != Phase::stopping && phase != Phase::finalizing;
  };
  if (saved()) return services_.exit(0);
  connect(recording_.get(), &RecordingController::phaseChanged, this, [this, saved] {
    if (saved()) services_.exit(0);
  });
}

void AppDelegate::quit() {
  if (!quitting_ && !services_.settings->settleUnsavedEdits()) return;
  quitAfterSaving();
}

void AppDelegate::startNotificationsAndDetector() {
  step(QStringLiteral("notification permission"));
  notifications_->refreshOnActivation();
  notifications_->refreshAuthorizationStatus();
  if (options_.autoBothTest || options_.noDetector || options_.demoMode) return;
  step(QStringLiteral("meeting detector"));
  notifications_->bootstrap();
  detector().start();
}

MeetingDetector& AppDelegate::detector() {
  if (!detector_) {
    auto watchers = services_.detectorWatchers ? services_.detectorWatchers() : MeetingDetector::Watchers::system();
    detector_ = std::make_unique<MeetingDetector>(std::make_unique<ControllerRecordingControl>(*recording_),
                                                  *notifications_, std::move(watchers));
  }
  return *detector_;
}

void AppDelegate::showWithoutTray() {
  popover_->setWindowFlags(Qt::Window);
  const QScreen* screen = QGuiApplication::primaryScreen();
  tray_->showPopover(screen ? QRect(screen->availableGeometry().center(), QSize(1, 1)) : QRect());
  popover_->raise();
  popover_->activateWindow();
}

// The tray started after the application: the popover goes there, as if the tray had been there from the start.
void AppDelegate::moveIntoTray() {
  tray_->icon()->setContextMenu(menu_.get());
  popover_->hide();
  popover_->setWindowFlags(Qt::Popup);
}

void AppDelegate::toggleDemoMode() {
  const bool demo = services_.defaults->value(QStringLiteral("MnutaDemoMode"), false).toBool();
  services_.defaults->setValue(QStringLiteral("MnutaDemoMode"), !demo);
  step(demo ? QStringLiteral("leaving the demo library") : QStringLiteral("switching to the demo library"));
  // The demo library keeps the user's changes only while demo mode lasts; the next one starts afresh.
  if (demo) std::ignore = takeResult(ffi::demo_mode_leave(), u"demo_mode_leave");
  if (services_.launches) services_.launches->stopListening();
  services_.relaunch();
  services_.exit(0);
}

void AppDelegate::handleAutoTestModes() {
  if (!options_.autoBothTest || !options_.autoTestSeconds) return;
  const double seconds = *options_.autoTestSeconds;
  qCInfo(lcApplication).noquote() << QString::asprintf("Auto both-audio test: %.1fs", seconds);
  recording_->start(MeetingTarget{});
  QTimer::singleShot(std::chrono::milliseconds(static_cast<qint64>(seconds * 1000.0)), this, [this] {
    recording_->stop();
    waitForDoneAndExit(donePollAttempts);
  });
}

void AppDelegate::waitForDoneAndExit(int attempts) {
  const Phase phase = recording_->phase();
  if (attempts < 1) {
    qCWarning(lcApplication).noquote()
        << QStringLiteral("Auto-test timeout waiting for done. phase=%1").arg(static_cast<int>(phase));
    services_.exit(1);
    return;
  }
  if (phase == Phase::done || phase == Phase::failed) {
    qCInfo(lcApplication).noquote() << QStringLiteral("Final phase=%1 duration=%2s mic=%3 sys=%4")
                                           .arg(static_cast<int>(phase))
                                           .arg(recording_->durationSecs())
                                           .arg(pathOrDash(recording_->lastSavedMic()), pathOrDash(recording_->lastSavedSys()));
    services_.exit(phase == Phase::done ? 0 : 1);
    return;
  }
  QTimer::singleShot(donePollMs, this, [this, attempts] { waitForDoneAndExit(attempts - 1); });
}

PopoverActions AppDelegate::popoverActions() {
  return {recording_.get(),
          services_.library,
          services_.settings,
          [] { UpdaterController::shared().checkForUpdates(); },
          [this] { quit(); },
          &NotificationHandler::openSystemSettings,
          [this] { notifications_->bootstrap(); },
          services_.openFolder};
}

}  // namespace minutari::app
