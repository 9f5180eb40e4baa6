// Bad input on the way into a library the application made: each is refused with a message that says what
// was wrong, and the library stays as it was. Settings and models reach the running application from
// outside (its settings file, its model host); bundles and media files come in as a user brings them, through
// the library window's import and the file dialog.
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/http_server.hpp"
#include "tests/system/LibraryFiles.h"
#include "tests/system/LibraryImport.h"
#include "tests/system/RecordedMeeting.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace minutari::system_test {
namespace {

bool writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

TEST(BadInput, CorruptSettingsFileIsReportedAndKeptWhileTheApplicationRunsOnDefaults) {
  UserSession user;
  const ModelShelf shelf;
  ASSERT_EQ(recordShortMeeting(user, shelf), QString());
  const QString settings = user.libraryDir() + QStringLiteral("/settings.json");
  const QByteArray corrupt = "{\"summary_backend\": \"local_server\", \"whisper_model\": ";
  ASSERT_TRUE(writeFile(settings, corrupt));
  const QStringList before = librarySnapshot(user.libraryDir());

  // The model prefetch at start-up reads the settings for the model to fetch.
  MinutariRun run(user, {shelf.fetchingHere()});
  EXPECT_TRUE(QTest::qWaitFor([&] { return run.log().contains(QStringLiteral("settings.json parse failed")); }, 60000))
      << run.log().toStdString();
  EXPECT_TRUE(run.running()) << run.log().toStdString();
  run.kill();
  QFile kept(settings);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), corrupt);
  EXPECT_EQ(librarySnapshot(user.libraryDir()), before);
}

TEST(BadInput, ModelHostAnsweringGarbageFailsTheDownloadAndKeepsNothing) {
  UserSession user;
  {
    const ModelShelf shelf;
    ASSERT_EQ(recordShortMeeting(user, shelf), QString());
  }
  // The models gone again, so that the next start fetches them.
  ASSERT_TRUE(QDir(user.libraryDir() + QStringLiteral("/models")).removeRecursively());
  const QStringList before = librarySnapshot(user.libraryDir());
  test::LoopbackServer host;
  host.server().Get(".*", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><body>Rate limit exceeded</body></html>", "text/html");
  });
  host.start();

  MinutariRun run(user, {QStringLiteral("MINUTARI_MODEL_BASE_URL=") + QString::fromStdString(host.base_url())});
  EXPECT_TRUE(QTest::qWaitFor([&] { return run.log().contains(QStringLiteral("model prefetch failed")); }, 60000))
      << run.log().toStdString();
  EXPECT_TRUE(run.running()) << run.log().toStdString();
  run.kill();
  EXPECT_TRUE(run.log().contains(QStringLiteral("below the"))) << run.log().toStdString();
  EXPECT_EQ(librarySnapshot(user.libraryDir()), before);
}

// A library the application made, and the application started on it again to import what the test offers.
class ImportIntoLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(recordShortMeeting(user, shelf), QString());
    library = user.libraryDir();
    before = librarySnapshot(library);
  }

  // Imports `input` through the library window's `menuItem`, and quits; the message box it answered with.
  ShownAlert importing(const QString& menuItem) {
    MinutariRun run(user, {shelf.fetchingHere()});
    const ScreenUser screen(run);
    EXPECT_TRUE(screen.ready()) << run.log().toStdString();
    const std::optional<ShownAlert> alert = importThroughLibrary(screen, menuItem, input);
    EXPECT_TRUE(alert.has_value()) << run.log().toStdString();
    EXPECT_TRUE(screen.quitThroughPopover(run)) << run.log().toStdString();
    return alert.value_or(ShownAlert{});
  }

  UserSession user;
  const ModelShelf shelf;
  QTemporaryDir outside;
  QString library;
  QString input;
  QStringList before;
};

TEST_F(ImportIntoLibrary, BundleWithParentFolderEntriesIsRefusedAndWritesNothing) {
  input = outside.filePath(QStringLiteral("inside/escape.mnut"));
  QDir(outside.path()).mkpath(QStringLiteral("inside"));
  QProcess zip;
  zip.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys, zipfile\n"
                                                  "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                  "    z.writestr('manifest.json', '{\"version\": 1, \"meetings\": []}')\n"
                                                  "    z.writestr('../escaped.txt', 'out')\n"
                                                  "    z.writestr('audio/../../../escaped.opus', 'out')\n"),
             input});
  ASSERT_TRUE(zip.waitForFinished() && zip.exitCode() == 0) << zip.readAllStandardError().toStdString();

  const ShownAlert alert = importing(QStringLiteral("Import Meeting Bundle…"));
  EXPECT_EQ(alert.title, QStringLiteral("Import failed"));
  EXPECT_TRUE(alert.text.contains(QStringLiteral("unsafe entry name"))) << alert.text.toStdString();
  EXPECT_EQ(librarySnapshot(library), before);
  for (const QString& folder : {user.home(), outside.path()}) {
    QDirIterator escaped(folder, {QStringLiteral("escaped*")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(escaped.hasNext()) << escaped.next().toStdString();
  }
  EXPECT_EQ(integrityCheck(library + QStringLiteral("/db.sqlite")), QStringLiteral("ok"));
}

TEST_F(ImportIntoLibrary, FileThatIsNotMediaIsRefusedAndAddsNoMeeting) {
  input = outside.filePath(QStringLiteral("Quarterly review.mp4"));
  ASSERT_TRUE(writeFile(input, QByteArray("These are meeting notes, not a recording.\n").repeated(200)));

  const ShownAlert alert = importing(QStringLiteral("Import Recording…"));
  EXPECT_EQ(alert.title, QStringLiteral("Import failed"));
  EXPECT_FALSE(alert.text.isEmpty());
  EXPECT_EQ(librarySnapshot(library), before);
  EXPECT_EQ(integrityCheck(library + QStringLiteral("/db.sqlite")), QStringLiteral("ok"));
}

}  // namespace
}  // namespace minutari::system_test
