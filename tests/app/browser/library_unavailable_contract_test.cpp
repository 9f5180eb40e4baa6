// A library that cannot be used, on the real core: its folder on a read-only disk. Recording is refused with
// the reason, the popover blocks Record and says why, and the library window says why instead of showing an
// empty library.
#include "app/browser/LibraryContainer.h"
#include "app/browser/LibrarySidebar.h"
#include "app/browser/UndoBar.h"
#include "app/browser/LibraryWindowController.h"
#include "app/browser/MeetingsPane.h"
#include "app/browser/EmptyState.h"
#include "app/bridge/CoreValues.h"
#include "app/library/LibraryModel.h"
#include "app/recording/RecordingController.h"
#include "app/shell/ControllerState.h"
#include "app/shell/PopoverWidgets.h"
#include "app/shell/RecordingPopover.h"
#include "app/support/UserDefaults.h"
#include "tests/app/library/ScriptedTransferDialogs.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/mount_required.hpp"
#include "tests/support/read_only_bind.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>

namespace minutari::app {
namespace {

// The library window's dialogs and preferences, answered by the test.
struct WindowServices {
  WindowServices() {
    services.dialogs = &dialogs;
    services.defaults = &defaults;
  }
  QTemporaryDir files;
  UserDefaults defaults{files.filePath(QStringLiteral("defaults.ini"))};
  test::ScriptedTransferDialogs dialogs;
  BrowserServices services;
};

// The core's library in a folder of its own under `home`, made and found there, with no model host to reach;
// empty when the folder could not be made.
QString libraryIn(const QTemporaryDir& home) {
  const QString data = home.filePath(QStringLiteral("data"));
  const QString library = data + QStringLiteral("/Minutari");
  qputenv("XDG_DATA_HOME", data.toUtf8());
  qputenv("MINUTARI_MODEL_BASE_URL", "http://127.0.0.1:9");
  return QDir().mkpath(library) ? library : QString();
}

TEST(LibraryUnavailable, AReadOnlyLibraryRefusesRecordingAndSaysWhyInThePopoverAndTheLibraryWindow) {
  QTemporaryDir home;
  const QString data = home.filePath(QStringLiteral("data"));
  minutari::test::SmallDisk disk(data.toStdString(), 16 * 1024 * 1024);
  MINUTARI_REQUIRE_MOUNT(disk);
  ASSERT_TRUE(QDir(data).mkpath(QStringLiteral("Minutari")));
  ASSERT_TRUE(disk.make_read_only());
  qputenv("XDG_DATA_HOME", data.toUtf8());
  qputenv("MINUTARI_MODEL_BASE_URL", "http://127.0.0.1:9");

  RecordingController recording;
  recording.checkLibraryAccess();
  const QString library = data + QStringLiteral("/Minutari");
  ASSERT_TRUE(recording.libraryProblem());
  const QString problem = *recording.libraryProblem();
  EXPECT_TRUE(problem.startsWith(QStringLiteral("The library in ") + library + QStringLiteral(" cannot be opened: ")))
      << problem.toStdString();
  EXPECT_TRUE(problem.contains(QStringLiteral("db.sqlite"))) << problem.toStdString();

  recording.start({});
  EXPECT_EQ(recording.phase(), Phase::failed);
  EXPECT_EQ(recording.lastError(), problem);
  EXPECT_EQ(QDir(library).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});

  RecordingPopover popover;
  popover.apply({.controller = stateOf(recording)});
  EXPECT_FALSE(popover.mainButton()->isEnabled());
  EXPECT_EQ(popover.mainButton()->accessibleDescription(), problem);
  EXPECT_FALSE(popover.libraryBanner()->isHidden());
  EXPECT_EQ(popover.libraryBanner()->title()->text(), QStringLiteral("Library unavailable"));
  EXPECT_EQ(popover.libraryBanner()->text()->text(), problem);

  WindowServices answered;
  {
    LibraryWindowController window(answered.services);
    window.attach(recording);
    window.showLibrary();
    MeetingsPane* meetings = window.container()->middle();
    EXPECT_EQ(meetings->currentWidget(), meetings->unavailable());
    QStringList paneTexts;
    for (const QLabel* label : meetings->unavailable()->findChildren<QLabel*>()) paneTexts.append(label->text());
    EXPECT_TRUE(paneTexts.contains(problem)) << paneTexts.join(u'|').toStdString();
  }
  QThreadPool::globalInstance()->waitForDone();
}

// The disk turns read-only while the application runs, after the library's database was made (the system
// remounts a disk read-only after an error): the database still answers, and the library is found unwritable.
TEST(LibraryUnavailable, ALibraryThatTurnsReadOnlyAfterItsDatabaseExistsRefusesRecordingWithTheReason) {
  QTemporaryDir home;
  const QString library = libraryIn(home);
  ASSERT_FALSE(library.isEmpty());

  RecordingController recording;
  recording.checkLibraryAccess();
  ASSERT_EQ(recording.libraryProblem(), std::nullopt);
  ASSERT_TRUE(QFileInfo::exists(library + QStringLiteral("/db.sqlite")));

  minutari::test::ReadOnlyBind readOnly(library.toStdString());
  MINUTARI_REQUIRE_MOUNT(readOnly);
  recording.checkLibraryAccess();
  const QString problem =
      QStringLiteral("The library in ") + library + QStringLiteral(" cannot be written: Read-only file system");
  EXPECT_EQ(recording.libraryProblem(), problem);
  recording.start({});
  EXPECT_EQ(recording.phase(), Phase::failed);
  EXPECT_EQ(recording.lastError(), problem);
  QThreadPool::globalInstance()->waitForDone();
}

// The library of an earlier run, on a disk that turned read-only before the application started: the library
// window refuses a folder's deletion at once with the reason, rather than showing the folder deleted with an undo
// and saying otherwise once the undo time is over.
TEST(LibraryUnavailable, AReadOnlyLibraryRefusesAFoldersDeletionAtOnceWithTheReason) {
  QTemporaryDir home;
  const QString library = libraryIn(home);
  ASSERT_FALSE(library.isEmpty());
  ASSERT_TRUE(takeResult(ffi::library_create_folder("Plans", 0)).ok);
  minutari::test::ReadOnlyBind readOnly(library.toStdString());
  MINUTARI_REQUIRE_MOUNT(readOnly);

  RecordingController recording;
  recording.checkLibraryAccess();
  ASSERT_TRUE(recording.libraryProblem());
  const QString problem = *recording.libraryProblem();
  WindowServices answered;
  {
    LibraryWindowController window(answered.services);
    window.attach(recording);
    window.showLibrary();
    const QList<Folder> folders = window.model().catalog().allFolders();
    ASSERT_EQ(folders.size(), 1);
    window.container()->sidebar()->folderMenu(folders.first())->actions().last()->trigger();
    EXPECT_TRUE(window.container()->undoBar()->isHidden());
    EXPECT_EQ(window.model().catalog().allFolders(), folders);
    ASSERT_FALSE(answered.dialogs.alerts.empty());
    const QString whatFailed = QStringLiteral("The folder “Plans” was not deleted");
    EXPECT_EQ(answered.dialogs.alerts.back().title, whatFailed);
    EXPECT_EQ(answered.dialogs.alerts.back().text, whatFailed + QStringLiteral(": ") + problem);
  }
  QThreadPool::globalInstance()->waitForDone();
}

}  // namespace
}  // namespace minutari::app
