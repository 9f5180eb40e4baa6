// Minutari's entry point: the application object, then the shell's start-up.
#include "app/browser/LibraryWindowController.h"
#include "app/bridge/CoreValues.h"
#include "app/library/MeetingVideoNames.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "app/platform/filemanager/FileManagerReveal.h"
#include "app/platform/install/UserInstall.h"
#include "app/platform/proc/DetachedLaunch.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ApplicationIcon.h"
#include "app/shell/ControllerSettingsWindows.h"
#include "app/shell/LaunchedAgain.h"
#include "app/shell/TerminationSignals.h"
#include "app/support/LabelledComboBoxes.h"
#include "app/support/Logging.h"
#include "app/support/ProcessEnd.h"
#include "app/support/NamedTabLists.h"
#include "app/support/ProcessMemory.h"
#include "app/support/ReturnPressesButtons.h"
#include "app/support/ShownWindows.h"
#include "app/support/UserDefaults.h"
#include "app/support/WindowsOnScreen.h"

#include <QApplication>
#include <QSessionManager>

namespace {

int runApplication(int argc, char** argv) {
  using namespace minutari::app;
  keepFreedMemoryForReuse();
  // File panels come from the desktop through its portal where one runs (the theme falls back to its own
  // panels where none does); a theme the user chose stays.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME")) qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Minutari"));
  QApplication::setOrganizationName(QStringLiteral("Minutari"));
  QApplication::setApplicationVersion(QStringLiteral(MINUTARI_APP_VERSION));
  QApplication::setWindowIcon(applicationIcon());
  nameComboBoxesByTheirLabels();
  nameTabListsByTheirOwnNames();
  listShownWindowsUnderTheApplication();
  pressFocusedButtonsWithReturn();
  keepShownWindowsOnScreen();
  // The tray item keeps the application running with no window open.
  QApplication::setQuitOnLastWindowClosed(false);
  applyLogFilterFromEnvironment();
  LaunchedAgain launchedAgain;
  if (launchedAgain.handOverToRunningInstance()) return 0;
  installVideoNameReading(std::make_unique<MeetingVideoNames>());
  qCInfo(lcApplication).noquote() << QStringLiteral("Minutari %1, core %2")
                                         .arg(QApplication::applicationVersion(), takeText(minutari::ffi::core_version()));

  // Queued: an exit asked for before the event loop runs would be lost.
  const auto exitApplication = [](int status) {
    QMetaObject::invokeMethod(qApp, [status] { QApplication::exit(status); }, Qt::QueuedConnection);
  };
  OnboardingWindowController onboarding(OnboardingWindowController::forThisDesktop(exitApplication));
  onboarding.answerRunSetupAgain(SettingsWindowController::shared());
  ControllerSettingsWindows settings(&SettingsWindowController::shared);
  LibraryWindowController library;
  AppDelegate::Services services;
  services.defaults = &UserDefaults::standard();
  services.library = &library;
  services.settings = &settings;
  services.onboarding = &onboarding;
  services.offerInstall = [] { return UserInstall::forThisProcess().offerIfNeeded(); };
  services.launches = &launchedAgain;
  services.relaunch = [] { launchDetached(QApplication::applicationFilePath(), QApplication::arguments().mid(1)); };
  services.exit = exitApplication;
  services.openFolder = [](const FilePath& folder, RevealAnswer answer) { openFolderInFileManager(folder, std::move(answer)); };
  AppDelegate delegate(std::move(services));
  // A logout, a shutdown or a kill ends the application as its Quit does; the same signal again, or a quit that
  // takes too long, ends it at once and leaves the recording to the recovery at the next start.
  TerminationSignals terminationSignals;
  QObject::connect(&terminationSignals, &TerminationSignals::received, &delegate, [&delegate](int signal) {
    qCInfo(lcApplication).noquote() << QStringLiteral("signal %1: quitting once the recording is saved").arg(signal);
    delegate.quitAfterSaving();
  });
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &delegate, [&delegate](QSessionManager&) {
    delegate.quitAfterSaving();
  });
  // Whatever else ends the event loop: the recording's files are at least completed.
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate, [&delegate] { delegate.recording().stop(); });
  delegate.applicationDidFinishLaunching();
  const int status = QApplication::exec();
  // The process ends without static destructors, the preferences' own among them.
  UserDefaults::standard().sync();
  return status;
}

}  // namespace

int main(int argc, char** argv) { minutari::app::endProcess(runApplication(argc, argv)); }
