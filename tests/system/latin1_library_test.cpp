// A library under a folder whose name is not UTF-8 ("donn\xe9es", as a system in Latin-1 named it): a meeting
// recorded and transcribed there, played, written out as an MP3 and as a bundle, and both brought back in.
// Every track the library stores keeps its folder's bytes and names a file that is there.
#include "tests/app/testing/DesktopFileManager.h"
#include "tests/app/testing/NotificationBus.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/system/AccessibilityBus.h"
#include "tests/system/LibraryExport.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/LibraryImport.h"
#include "tests/system/ModelShelf.h"
#include "tests/system/RecordedMeeting.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

// Every track path the library holds, as its bytes.
QList<QByteArray> storedTracks(const UserSession& user) {
  return queryBytes(user.databasePath(), QStringLiteral("SELECT mic_path FROM meetings UNION ALL SELECT sys_path FROM meetings"));
}

// What is wrong with the stored tracks: one outside the library's folder as its bytes name it, or one that
// names no file; empty when every one is in place.
std::string misplacedTracks(const UserSession& user) {
  std::string wrong;
  for (const QByteArray& track : storedTracks(user)) {
    if (!track.startsWith(user.libraryBytes() + "/audio/") || !std::filesystem::is_regular_file(track.toStdString()))
      wrong += track.toStdString() + '\n';
  }
  return wrong;
}

TEST(Latin1Library, ARecordingIsPlayedExportedAndBroughtBackInWithItsPathsKept) {
  UserSession user("module-sine-source source_name=mic", UserSession::DataHome::latin1);
  const ModelShelf shelf;
  // Recorded, saved and transcribed: the tracks and the model are all under the folder.
  ASSERT_EQ(recordShortMeeting(user, shelf), QString());
  ASSERT_EQ(storedTracks(user).size(), 2);
  EXPECT_EQ(misplacedTracks(user), "");

  test::NotificationBus desktop;
  ASSERT_TRUE(desktop.startServer(QStringLiteral("body actions")));
  const AccessibilityBusAnnouncer accessibility(desktop.bus());
  ASSERT_TRUE(accessibility.running());
  const test::DesktopFileManager files(desktop.bus());
  ASSERT_TRUE(files.running());
  MinutariRun run(user, {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + desktop.address(), shelf.fetchingHere()});
  const ScreenUser screen(run);
  ASSERT_TRUE(screen.ready()) << run.log().toStdString();
  const auto library = screen.openLibrary();
  ASSERT_TRUE(library) << run.log().toStdString();
  ASSERT_TRUE(takeFirstMeetingRow(*library)) << run.log().toStdString();

  // The player reaches the audio: it plays.
  ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Play"))) << run.log().toStdString();
  EXPECT_TRUE(screen.waitFor(QStringLiteral("push button"), QStringLiteral("Pause"))) << run.log().toStdString();
  ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Pause"))) << run.log().toStdString();

  // Out as an MP3 and as a bundle, each shown once written.
  QTemporaryDir scratch;
  const QString mp3 = scratch.filePath(QStringLiteral("meeting.mp3"));
  ASSERT_TRUE(exportFirstMeeting(screen, *library, mp3)) << run.log().toStdString();
  ASSERT_TRUE(waitUntil([&] { return files.shownFiles().contains(mp3); }, minute)) << run.log().toStdString();
  EXPECT_GT(decodedSeconds(mp3), 1.0);
  const QString bundle = scratch.filePath(QStringLiteral("meeting.mnut"));
  ASSERT_TRUE(exportSelectedAsBundle(screen, *library, bundle)) << run.log().toStdString();
  ASSERT_TRUE(waitUntil([&] { return files.shownFiles().contains(bundle); }, minute)) << run.log().toStdString();

  // Both back in: each a meeting of its own, its tracks under the folder as well.
  const auto restored = importThroughLibrary(screen, QStringLiteral("Import Meeting Bundle…"), bundle);
  ASSERT_TRUE(restored) << run.log().toStdString();
  EXPECT_EQ(restored->title + QStringLiteral(": ") + restored->text, QStringLiteral("Import complete: Restored 1 meeting."));
  ASSERT_TRUE(chooseImport(screen, QStringLiteral("Import Recording…"), mp3)) << run.log().toStdString();
  EXPECT_TRUE(waitUntil([&] { return storedTracks(user).size() == 6; }, minute)) << run.log().toStdString();
  EXPECT_EQ(misplacedTracks(user), "");
  EXPECT_TRUE(screen.quitThroughPopover(run)) << run.log().toStdString();
}

}  // namespace
}  // namespace minutari::system_test
