#include "tests/app/testing/BrowserFixture.h"

#include "app/library/LibraryTransfer.h"
#include "app/support/UserDefaults.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace minutari::app::test {

BrowserTest::BrowserTest() {
  recording = std::make_unique<RecordingController>(RecordingController::Services{clock, {}});
  defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("defaults.ini")));
  dialogs = std::make_unique<ScriptedTransferDialogs>();
}

BrowserTest::~BrowserTest() {
  controller.reset();
  settleBackgroundReads();
}

void BrowserTest::makeWindow() {
  BrowserServices services;
  services.dialogs = dialogs.get();
  services.defaults = defaults.get();
  services.chooseExportFile = [this](const QString& name, bool) {
    proposedExportNames.append(name);
    return exportFile;
  };
  services.reveal = [this](const QString& path, RevealAnswer answer) {
    revealed.append(path);
    answer(true);
  };
  controller = std::make_unique<LibraryWindowController>(services);
  controller->attach(*recording);
  dialogs->status = &controller->transfer()->status();
  settle();
}

void BrowserTest::open() {
  makeWindow();
  controller->showLibrary();
  settle();
}

void BrowserTest::settle() {
  for (int round = 0; round < 4; ++round) {
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }
}

}  // namespace minutari::app::test
