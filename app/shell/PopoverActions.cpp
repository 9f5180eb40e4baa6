#include "app/shell/PopoverActions.h"

#include "app/bridge/CoreValues.h"
#include "app/recording/RecordingController.h"
#include "app/shell/PopoverTexts.h"
#include "app/shell/RecordingPopover.h"
#include "app/shell/ShellWindows.h"

#include <QPointer>

namespace minutari::app {

namespace {

// Opens the library's audio folder; where nothing can show it, the popover says where it is, as an export
// does. A desktop without a file manager can take seconds to say so, so the folder is named while it is being
// opened. Nothing when the core cannot name it.
void showRecordingsFolder(const OpenFolder& openFolder, RecordingPopover& popover) {
  const FilePath folder = takeFilePath(ffi::audio_dir_path());
  if (folder.isEmpty()) return;
  const QString shownPath = folder.shown();
  popover.tellShowFiles(QStringLiteral("Opening the recordings folder, %1…").arg(shownPath));
  openFolder(folder, [popover = QPointer(&popover), shownPath](bool shown) {
    if (!popover) return;
    if (shown) return popover->clearShowFilesNote();
    popover->tellShowFiles(QStringLiteral("No file manager could show the recordings folder. It is %1").arg(shownPath));
  });
}

}  // namespace

void PopoverActions::connect(RecordingPopover& popover) const {
  RecordingController* controller = recording;
  QObject::connect(&popover, &RecordingPopover::mainButtonPressed, controller, [controller] {
    switch (PopoverTexts::mainAction(controller->phase())) {
      case PopoverTexts::MainAction::start: controller->start(MeetingTarget{}); break;
      case PopoverTexts::MainAction::stop: controller->stop(); break;
      case PopoverTexts::MainAction::none: break;
    }
  });
  // The core is asked again afterwards, so the picker shows the device the core really uses.
  QObject::connect(&popover, &RecordingPopover::micDeviceChosen, controller, [controller](const QString& name) {
    ffi::mic_select_input_device(name.toStdString());
    controller->devices().refreshMicDevices();
  });
  QObject::connect(&popover, &RecordingPopover::outputDeviceChosen, &controller->devices(), &CaptureDevices::selectOutputDevice);
  QObject::connect(&popover, &RecordingPopover::captureWindowRequested, &popover, [controller, &popover] {
    if (const auto nothing = controller->captureWindow()) popover.tellCaptureWindow(*nothing);
  });
  QObject::connect(&popover, &RecordingPopover::retryModelRequested, &controller->models(), &ModelPrefetch::prefetchModel);
  LibraryWindows* libraryWindows = library;
  QObject::connect(&popover, &RecordingPopover::openLibraryRequested, &popover, [libraryWindows] { libraryWindows->showLibrary(); });
  SettingsWindows* settingsWindows = settings;
  QObject::connect(&popover, &RecordingPopover::settingsRequested, &popover, [settingsWindows] { settingsWindows->show(); });
  QObject::connect(&popover, &RecordingPopover::showFilesRequested, &popover,
                   [open = openFolder, &popover] { showRecordingsFolder(open, popover); });
  QObject::connect(&popover, &RecordingPopover::checkForUpdatesRequested, &popover, checkForUpdates);
  QObject::connect(&popover, &RecordingPopover::quitRequested, &popover, quit);
  QObject::connect(&popover, &RecordingPopover::openNotificationSettingsRequested, &popover, openNotificationSettings);
  QObject::connect(&popover, &RecordingPopover::requestNotificationsRequested, &popover, requestNotifications);
}

}  // namespace minutari::app
