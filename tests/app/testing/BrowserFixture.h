#pragma once

// The library window over a scripted library, with its dialogs and preferences answered by the test.

#include "app/browser/LibraryWindowController.h"
#include "app/recording/RecordingController.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/library/LibraryModelFixture.h"
#include "tests/app/library/ScriptedTransferDialogs.h"
#include "tests/app/testing/ManualClock.h"
#include "tests/app/testing/ScriptedLibrary.h"

#include <QTemporaryDir>

#include <memory>

namespace minutari::app::test {

// The window over the scripted library, with a recording controller on a clock the test moves.
class BrowserTest : public ::testing::Test {
 protected:
  BrowserTest();
  ~BrowserTest() override;

  void makeWindow();
  // The window made and shown, its first loads done.
  void open();
  LibraryModel& model() { return controller->model(); }
  static void settle();

  fake::FakeCore core;
  ScriptedLibrary library{core};
  std::shared_ptr<minutari::test::ManualClock> clock = std::make_shared<minutari::test::ManualClock>();
  std::unique_ptr<RecordingController> recording;
  QTemporaryDir dir;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<ScriptedTransferDialogs> dialogs;
  std::optional<QString> exportFile;
  QStringList proposedExportNames;
  QStringList revealed;
  std::unique_ptr<LibraryWindowController> controller;
};

}  // namespace minutari::app::test
