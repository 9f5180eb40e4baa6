// Install for this user in a temporary home: when the offer is made, the copy, the link, the desktop
// entry, the start of the copy, and a failed copy that leaves the old install in place.
#include "app/platform/install/UserInstall.h"
#include "app/support/UserDefaults.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/mount_required.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

void writeFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(contents);
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Install : public ::testing::Test {
 protected:
  Install() {
    writeFile(appDir + QStringLiteral("/minutari"), "new program");
    writeFile(appDir + QStringLiteral("/lib/libminutari_core.so"), "new library");
  }

  UserInstall installer(const QString& from, QProcessEnvironment environment = {}) {
    return UserInstall({home, from, environment, &defaults,
                        [this] {
                          ++questions;
                          return answer;
                        },
                        [this](const QString& error) { failures.append(error); },
                        [this](const QString& program) {
                          launched.append(program);
                          return true;
                        },
                        [this](const auto& copy) {
                          return copy([this](int done, int total) { progress.append({done, total}); });
                        }});
  }

  QTemporaryDir root;
  QString home = root.filePath(QStringLiteral("home"));
  QString appDir = root.filePath(QStringLiteral("Downloads/minutari"));
  UserDefaults defaults{root.filePath(QStringLiteral("defaults.ini"))};
  bool answer = true;
  int questions = 0;
  QStringList failures;
  QStringList launched;
  QList<std::pair<int, int>> progress;
};

TEST_F(Install, DecisionTable) {
  struct Case {
    const char* what;
    QString appDir;
    const char* variable;
    bool demo;
    bool declined;
    bool offers;
  };
  const QString installed = UserInstall::installDir(home);
  const QString buildTree = root.filePath(QStringLiteral("build/dev/app"));
  writeFile(root.filePath(QStringLiteral("build/dev/CMakeCache.txt")), "");
  const Case cases[] = {
      {"from downloads", appDir, nullptr, false, false, true},
      {"a sibling that merely begins alike", installed + QStringLiteral("Old"), nullptr, false, false, true},
      {"installed for the user", installed, nullptr, false, false, false},
      {"inside the user's install", installed + QStringLiteral("/bin"), nullptr, false, false, false},
      {"a package under /usr", QStringLiteral("/usr/lib/minutari"), nullptr, false, false, false},
      {"a package under /opt", QStringLiteral("/opt/minutari"), nullptr, false, false, false},
      {"a build tree", buildTree, nullptr, false, false, false},
      {"skip onboarding, even empty", appDir, "MNUTA_SKIP_ONBOARDING", false, false, false},
      {"automatic test", appDir, "MNUTA_AUTO_BOTH_TEST", false, false, false},
      {"demo library", appDir, nullptr, true, false, false},
      {"declined before", appDir, nullptr, false, true, false},
  };
  for (const auto& c : cases) {
    QProcessEnvironment environment;
    if (c.variable != nullptr) environment.insert(QString::fromUtf8(c.variable), QString());
    defaults.setValue(QStringLiteral("MnutaDemoMode"), c.demo);
    defaults.setValue(QString::fromLatin1(UserInstall::declinedKey), c.declined);
    EXPECT_EQ(installer(c.appDir, environment).shouldOffer(), c.offers) << c.what;
  }
}

TEST_F(Install, AcceptingCopiesLinksWritesTheEntryAndStartsTheCopy) {
  writeFile(UserInstall::installDir(home) + QStringLiteral("/stale-file"), "from an older install");
  EXPECT_TRUE(installer(appDir).offerIfNeeded());
  const QString installed = UserInstall::installDir(home);
  EXPECT_EQ(readFile(installed + QStringLiteral("/minutari")), QByteArray("new program"));
  EXPECT_EQ(readFile(installed + QStringLiteral("/lib/libminutari_core.so")), QByteArray("new library"));
  EXPECT_FALSE(QFileInfo::exists(installed + QStringLiteral("/stale-file"))) << "the old install is replaced whole";
  const QFileInfo link(home + QStringLiteral("/.local/bin/minutari"));
  EXPECT_TRUE(link.isSymLink());
  EXPECT_EQ(link.symLinkTarget(), installed + QStringLiteral("/minutari"));
  const QString desktopFile = home + QStringLiteral("/.local/share/applications/minutari.desktop");
  QSettings entry(desktopFile, QSettings::IniFormat);
  entry.beginGroup(QStringLiteral("Desktop Entry"));
  EXPECT_EQ(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
  EXPECT_EQ(entry.value(QStringLiteral("Name")).toString(), QStringLiteral("Minutari"));
  EXPECT_TRUE(readFile(desktopFile).split('\n').contains("Exec=\"" + installed.toUtf8() + "/minutari\""));
  EXPECT_EQ(launched, QStringList{installed + QStringLiteral("/minutari")});
  EXPECT_TRUE(failures.isEmpty());
  const QStringList leftovers = QDir(QFileInfo(installed).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  EXPECT_EQ(leftovers, QStringList{QStringLiteral("minutari")}) << "no staging folder is left behind";
}

TEST_F(Install, OnlyTheApplicationsOwnFilesAreCopiedWithTheirProgress) {
  writeFile(appDir + QStringLiteral("/minutari-mcp"), "helper");
  writeFile(appDir + QStringLiteral("/libsherpa-onnx-c-api.so"), "engine");
  writeFile(appDir + QStringLiteral("/notes.txt"), "the user's");
  writeFile(appDir + QStringLiteral("/Videos/holiday.mp4"), "the user's");
  EXPECT_TRUE(installer(appDir).offerIfNeeded());
  const QString installed = UserInstall::installDir(home);
  QStringList copied;
  QDirIterator entries(installed, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (entries.hasNext()) copied.append(QDir(installed).relativeFilePath(entries.next()));
  copied.sort();
  EXPECT_EQ(copied, (QStringList{QStringLiteral("lib/libminutari_core.so"), QStringLiteral("libsherpa-onnx-c-api.so"),
                                 QStringLiteral("minutari"), QStringLiteral("minutari-mcp")}));
  // Four files and the "lib" folder.
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_EQ(progress.last(), std::make_pair(5, 5));
}

// A link among the application's files (the core library's unversioned name) points into the copy, which
// outlives the folder it was copied from.
TEST_F(Install, ALinkToAFileOfTheFolderPointsIntoTheCopy) {
  writeFile(appDir + QStringLiteral("/libminutari_core.so.1"), "library");
  ASSERT_TRUE(QFile::link(QStringLiteral("libminutari_core.so.1"), appDir + QStringLiteral("/libminutari_core.so")));
  EXPECT_TRUE(installer(appDir).offerIfNeeded());
  const QFileInfo link(UserInstall::installDir(home) + QStringLiteral("/libminutari_core.so"));
  ASSERT_TRUE(link.isSymLink());
  EXPECT_EQ(link.symLinkTarget(), UserInstall::installDir(home) + QStringLiteral("/libminutari_core.so.1"));
  QDir(appDir).removeRecursively();
  EXPECT_EQ(readFile(link.filePath()), QByteArray("library"));
}

// The real program and the core's library as the build lays them out side by side: the installed program
// loads the library installed with it, not the build tree's.
TEST_F(Install, TheInstalledProgramLoadsTheCoreLibraryCopiedWithIt) {
  const std::filesystem::path program(MINUTARI_APP);
  const std::filesystem::path library(MINUTARI_CORE_SHARED_LIBRARY);
  const std::filesystem::path release = root.filePath(QStringLiteral("release")).toStdString();
  std::filesystem::create_directories(release);
  std::filesystem::copy_file(program, release / "minutari");
  std::filesystem::copy_file(library, release / library.filename());
  ASSERT_TRUE(installer(QString::fromStdString(release.string())).offerIfNeeded()) << failures.join(u'\n').toStdString();

  QProcess ldd;
  ldd.start(QStringLiteral("ldd"), {UserInstall::installDir(home) + QStringLiteral("/minutari")});
  ASSERT_TRUE(ldd.waitForFinished(60000));
  const QString loaded = QString::fromLocal8Bit(ldd.readAllStandardOutput());
  const QString expected = QStringLiteral("%1 => %2/%1 ").arg(QString::fromStdString(library.filename().string()),
                                                             UserInstall::installDir(home));
  EXPECT_TRUE(loaded.contains(expected)) << loaded.toStdString();
}

TEST_F(Install, AFolderHoldingTheHomeFolderIsRefusedAndNothingIsWritten) {
  writeFile(root.filePath(QStringLiteral("minutari")), "a program beside the home folder");
  EXPECT_FALSE(installer(root.path()).offerIfNeeded());
  ASSERT_EQ(failures.size(), 1);
  EXPECT_EQ(failures.first(), UserInstall::installDir(home) + QStringLiteral(" lies inside ") + root.path() +
                                  QStringLiteral(", the folder Minutari runs from"));
  EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.local")));
  EXPECT_TRUE(launched.isEmpty());
}

TEST_F(Install, AFullDiskFailsCleanlyAndKeepsTheOldInstall) {
  const QString optFolder = home + QStringLiteral("/.local/opt");
  minutari::test::SmallDisk disk(optFolder.toStdString(), 256 * 1024);
  MINUTARI_REQUIRE_MOUNT(disk);
  writeFile(UserInstall::installDir(home) + QStringLiteral("/minutari"), "old program");
  writeFile(appDir + QStringLiteral("/libminutari_core.so"), QByteArray(1024 * 1024, 'x'));
  EXPECT_FALSE(installer(appDir).offerIfNeeded());
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.first().startsWith(QStringLiteral("cannot copy ") + appDir + QStringLiteral("/libminutari_core.so")))
      << failures.first().toStdString();
  EXPECT_EQ(readFile(UserInstall::installDir(home) + QStringLiteral("/minutari")), QByteArray("old program"));
  EXPECT_EQ(QDir(optFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{QStringLiteral("minutari")});
  EXPECT_TRUE(launched.isEmpty());
}

TEST_F(Install, DecliningIsRemembered) {
  answer = false;
  EXPECT_FALSE(installer(appDir).offerIfNeeded());
  EXPECT_FALSE(installer(appDir).offerIfNeeded());
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(defaults.value(QString::fromLatin1(UserInstall::declinedKey)).toBool());
  EXPECT_TRUE(launched.isEmpty());
}

TEST_F(Install, AFailedCopyLeavesTheOldInstallAndAsksAgainNextTime) {
  writeFile(UserInstall::installDir(home) + QStringLiteral("/minutari"), "old program");
  // A folder that lost its program copies without error but cannot be started.
  QFile::remove(appDir + QStringLiteral("/minutari"));
  EXPECT_FALSE(installer(appDir).offerIfNeeded());
  EXPECT_EQ(readFile(UserInstall::installDir(home) + QStringLiteral("/minutari")), QByteArray("old program"));
  EXPECT_EQ(failures.size(), 1);
  EXPECT_TRUE(launched.isEmpty());
  EXPECT_FALSE(defaults.value(QString::fromLatin1(UserInstall::declinedKey), false).toBool());
}

}  // namespace
}  // namespace minutari::app
