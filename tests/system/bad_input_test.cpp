// Bad input on the way into a library the application made: each is refused with a message that says what
// was wrong, and the library stays as it was. Settings and models reach the running application from
// outside (its settings file, its model host); bundles and media files go through the library's own import,
// run by this process on a copy of the library, since the library window offers no way in from outside.
#include "app/library/LibraryModel.h"
#include "app/library/LibraryTransfer.h"
#include "app/recording/RecordingController.h"
#include "tests/app/library/ScriptedTransferDialogs.h"
#include "tests/app/support/QtPrinting.h"
#include "tests/support/http_server.hpp"
#include "tests/system/LibraryFiles.h"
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

using app::LibraryModel;
using app::LibraryTransfer;
using app::RecordingController;

bool writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

TEST(BadInput, CorruptSettingsFileIsReportedAndKeptWhileTheApplicationRunsOnDefaults) {
  UserSession user;
  ASSERT_EQ(recordShortMeeting(user), QString());
  const QString settings = user.libraryDir() + QStringLiteral("/settings.json");
  const QByteArray corrupt = "{\"summary_backend\": \"local_server\", \"whisper_model\": ";
  ASSERT_TRUE(writeFile(settings, corrupt));
  const QStringList before = librarySnapshot(user.libraryDir());

  // The model prefetch at start-up reads the settings for the model to fetch.
  MinutariRun run(user, {QStringLiteral("MNUTA_SKIP_ONBOARDING"), QStringLiteral("MNUTA_NO_DETECTOR")});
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
  ASSERT_EQ(recordShortMeeting(user), QString());
  const QStringList before = librarySnapshot(user.libraryDir());
  test::LoopbackServer host;
  host.server().Get(".*", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><body>Rate limit exceeded</body></html>", "text/html");
  });
  host.start();

  MinutariRun run(user, {QStringLiteral("MNUTA_SKIP_ONBOARDING"), QStringLiteral("MNUTA_NO_DETECTOR"),
                         QStringLiteral("MINUTARI_MODEL_BASE_URL=") + QString::fromStdString(host.base_url())});
  EXPECT_TRUE(QTest::qWaitFor([&] { return run.log().contains(QStringLiteral("model prefetch failed")); }, 60000))
      << run.log().toStdString();
  EXPECT_TRUE(run.running()) << run.log().toStdString();
  run.kill();
  EXPECT_TRUE(run.log().contains(QStringLiteral("below the"))) << run.log().toStdString();
  EXPECT_EQ(librarySnapshot(user.libraryDir()), before);
}

// A copy of a library the application made, opened by this process's core.
class CopiedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(recordShortMeeting(user), QString());
    QProcess copy;
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), user.home() + QStringLiteral("/data"), copyHome.path()});
    ASSERT_TRUE(copy.waitForFinished() && copy.exitCode() == 0);
    library = copyHome.filePath(QStringLiteral("data/Minutari"));
    qputenv("XDG_DATA_HOME", copyHome.filePath(QStringLiteral("data")).toUtf8());
    qputenv("MINUTARI_MODEL_BASE_URL", "http://127.0.0.1:9");
    before = librarySnapshot(library);
  }

  // Runs `start` and waits for the alert it ends with.
  app::test::Alert importing(const std::function<void(LibraryTransfer&)>& start) {
    LibraryModel model;
    RecordingController controller;
    app::test::ScriptedTransferDialogs dialogs(controller);
    dialogs.recording = input;
    dialogs.bundle = input;
    LibraryTransfer transfer(model, controller, dialogs, [](const QString&) {});
    start(transfer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.alerts.empty(); }, 60000));
    return dialogs.alerts.empty() ? app::test::Alert{} : dialogs.alerts.front();
  }

  UserSession user;
  QTemporaryDir copyHome;
  QTemporaryDir outside;
  QString library;
  QString input;
  QStringList before;
};

TEST_F(CopiedLibrary, BundleWithParentFolderEntriesIsRefusedAndWritesNothing) {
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

  const app::test::Alert alert = importing([](LibraryTransfer& transfer) { transfer.importBundle(); });
  EXPECT_EQ(alert.title, QStringLiteral("Import failed"));
  EXPECT_TRUE(alert.text.contains(QStringLiteral("unsafe entry name"))) << alert.text.toStdString();
  EXPECT_EQ(librarySnapshot(library), before);
  for (const QString& folder : {copyHome.path(), outside.path()}) {
    QDirIterator escaped(folder, {QStringLiteral("escaped*")}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(escaped.hasNext()) << escaped.next().toStdString();
  }
  EXPECT_EQ(integrityCheck(library + QStringLiteral("/db.sqlite")), QStringLiteral("ok"));
}

TEST_F(CopiedLibrary, FileThatIsNotMediaIsRefusedAndAddsNoMeeting) {
  input = outside.filePath(QStringLiteral("Quarterly review.mp4"));
  ASSERT_TRUE(writeFile(input, QByteArray("These are meeting notes, not a recording.\n").repeated(200)));

  const app::test::Alert alert = importing([](LibraryTransfer& transfer) { transfer.importRecording(); });
  EXPECT_EQ(alert.title, QStringLiteral("Import failed"));
  EXPECT_FALSE(alert.text.isEmpty());
  EXPECT_EQ(librarySnapshot(library), before);
  EXPECT_EQ(integrityCheck(library + QStringLiteral("/db.sqlite")), QStringLiteral("ok"));
}

}  // namespace
}  // namespace minutari::system_test
