// Showing an exported file, against a file manager and a desktop portal mocked on a bus of the test's own,
// then against neither with a scripted folder opener.
#include "app/platform/filemanager/FileManagerReveal.h"
#include "tests/app/testing/Latin1Folder.h"
#include "tests/app/testing/OwnedProcess.h"
#include "tests/app/testing/PrivateBus.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/Wait.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace minutari::app {
namespace {

const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString openUri = QStringLiteral("org.freedesktop.portal.OpenURI");

// On a bus of the test's own: other tests mock a file manager on the shared bus at the same time.
class FileManagerRevealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exported = QDir(dir.path()).filePath(QStringLiteral("Team sync.mnut"));
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    openers.bus = bus.connection();
    openers.folderOpener = opener(0);
  }
  void TearDown() override {
    for (auto* process : {&fileManagerMock, &portalMock}) {
      process->terminate();
      process->waitForFinished(5000);
    }
  }
  void startFileManager() {
    ASSERT_TRUE(bus.startMock(fileManagerMock, fileManager, {fileManager, fileManagerPath, fileManager}));
    for (const QString& method : {QStringLiteral("ShowItems"), QStringLiteral("ShowFolders")}) {
      const QDBusMessage added = bus.callMock(fileManager, fileManagerPath, QStringLiteral("AddMethod"),
                                              {QString(), method, QStringLiteral("ass"), QString(), QString()});
      ASSERT_NE(added.type(), QDBusMessage::ErrorMessage) << added.errorMessage().toStdString();
    }
  }
  void startPortal() {
    ASSERT_TRUE(bus.startMock(portalMock, portal, {portal, portalPath, openUri}));
    const QDBusMessage added = bus.callMock(
        portal, portalPath, QStringLiteral("AddMethod"),
        {QString(), QStringLiteral("OpenDirectory"), QStringLiteral("sha{sv}"), QStringLiteral("o"),
         QStringLiteral("ret = dbus.ObjectPath('/org/freedesktop/portal/desktop/request/1/t')")});
    ASSERT_NE(added.type(), QDBusMessage::ErrorMessage) << added.errorMessage().toStdString();
  }
  // A folder opener that notes the address it was given and ends with `status`.
  QString opener(int status) {
    const QString script = QDir(dir.path()).filePath(QStringLiteral("opener%1").arg(status));
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\nprintf %s \"$1\" > '%1'\nexit %2\n").arg(openedNote()).arg(status).toUtf8());
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
  }
  QString openedNote() const { return QDir(dir.path()).filePath(QStringLiteral("opened")); }
  std::optional<QString> openerGot() const {
    QFile note(openedNote());
    if (!note.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(note.readAll());
  }
  // Reveals the exported file, or opens `folder`, and waits for the answer.
  std::optional<bool> reveal(const std::optional<FilePath>& folder = std::nullopt) {
    std::optional<bool> shown;
    int answers = 0;
    const auto answered = [&](bool answer) {
      shown = answer;
      ++answers;
    };
    if (folder) {
      openFolderInFileManager(*folder, answered, openers);
    } else {
      revealInFileManager(exported, answered, openers);
    }
    if (!QTest::qWaitFor([&] { return shown.has_value(); }, 30000)) return std::nullopt;
    minutari::test::settleEvents();
    EXPECT_EQ(answers, 1);
    return shown;
  }
  QList<QVariantList> showItemsCalls() const { return bus.mockCalls(fileManager, fileManagerPath, QStringLiteral("ShowItems")); }
  QList<QVariantList> openDirectoryCalls() const { return bus.mockCalls(portal, portalPath, QStringLiteral("OpenDirectory")); }

  QTemporaryDir dir;
  QString exported;
  test::PrivateBus bus;
  minutari::test::OwnedProcess fileManagerMock;
  minutari::test::OwnedProcess portalMock;
  DesktopOpeners openers;
};

TEST_F(FileManagerRevealTest, TheFileManagerShowsTheFileSelected) {
  startFileManager();
  startPortal();
  EXPECT_EQ(reveal(), true);
  ASSERT_EQ(showItemsCalls().size(), 1);
  EXPECT_EQ(showItemsCalls().front().value(0).toStringList(),
            QStringList{QUrl::fromLocalFile(exported).toString(QUrl::FullyEncoded)});
  EXPECT_TRUE(openDirectoryCalls().isEmpty());
  EXPECT_FALSE(openerGot());
}

TEST_F(FileManagerRevealTest, WithoutAFileManagerThePortalOpensTheFolder) {
  startPortal();
  EXPECT_EQ(reveal(), true);
  EXPECT_EQ(openDirectoryCalls().size(), 1);
  EXPECT_FALSE(openerGot());
}

TEST_F(FileManagerRevealTest, WithNothingOnTheBusTheFolderOpenerDecides) {
  struct Case {
    const char* name;
    QString opener;
    bool shown;
  };
  const Case cases[] = {
      {"opener succeeds", opener(0), true},
      {"no application for folders", opener(3), false},
      {"no opener installed", QDir(dir.path()).filePath(QStringLiteral("missing")), false},
  };
  for (const auto& [name, program, shown] : cases) {
    SCOPED_TRACE(name);
    QFile::remove(openedNote());
    openers.folderOpener = program;
    EXPECT_EQ(reveal(), shown);
  }
  // The last opener that ran was handed the folder.
  EXPECT_FALSE(openerGot());
  openers.folderOpener = opener(0);
  ASSERT_EQ(reveal(), true);
  EXPECT_EQ(openerGot(), QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded));
}

TEST_F(FileManagerRevealTest, AFolderOpensInTheFileManagerElseThroughTheFolderOpener) {
  openers.folderOpener = opener(3);
  EXPECT_EQ(reveal(dir.path()), false);
  EXPECT_EQ(openerGot(), QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded));
  QFile::remove(openedNote());
  startFileManager();
  EXPECT_EQ(reveal(dir.path()), true);
  const QList<QVariantList> calls = bus.mockCalls(fileManager, fileManagerPath, QStringLiteral("ShowFolders"));
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls.front().value(0).toStringList(), QStringList{QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded)});
  EXPECT_FALSE(openerGot());
}

// The library's folder under a folder named in Latin-1: its URL keeps the byte, to the file manager and to
// the folder opener alike.
TEST_F(FileManagerRevealTest, AFolderNamedInLatin1IsOpenedByItsBytes) {
  const test::Latin1Folder latin1(dir.path());
  const QString url = QUrl::fromLocalFile(dir.path()).toString(QUrl::FullyEncoded) + QStringLiteral("/donn%E9es");
  openers.folderOpener = opener(0);
  EXPECT_EQ(reveal(latin1.path()), true);
  EXPECT_EQ(openerGot(), url);
  QFile::remove(openedNote());
  startFileManager();
  EXPECT_EQ(reveal(latin1.path()), true);
  const QList<QVariantList> calls = bus.mockCalls(fileManager, fileManagerPath, QStringLiteral("ShowFolders"));
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls.front().value(0).toStringList(), QStringList{url});
}

}  // namespace
}  // namespace minutari::app
