// The reveal against a file manager mocked on a bus of the test's own, and without one.
#include "app/platform/filemanager/FileManagerReveal.h"
#include "tests/app/support/OwnedProcess.h"
#include "tests/app/support/PrivateBus.h"
#include "tests/app/support/QtPrinting.h"
#include "tests/app/support/Wait.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QProcess>
#include <QTest>

#include <optional>

namespace minutari::app {
namespace {

const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");
const QString fileManagerPath = QStringLiteral("/org/freedesktop/FileManager1");

// On a bus of the test's own: other tests mock a file manager on the shared bus at the same time.
class FileManagerRevealTest : public ::testing::Test {
 protected:
  void TearDown() override {
    mock.terminate();
    mock.waitForFinished(5000);
  }
  void startFileManager() {
    ASSERT_TRUE(bus.startMock(mock, fileManager, {fileManager, fileManagerPath, fileManager}));
    const QDBusMessage added = bus.callMock(fileManager, fileManagerPath, QStringLiteral("AddMethod"),
                                            {QString(), QStringLiteral("ShowItems"), QStringLiteral("ass"), QString(), QString()});
    ASSERT_NE(added.type(), QDBusMessage::ErrorMessage) << added.errorMessage().toStdString();
  }
  // The URIs of every ShowItems call the mock saw.
  QStringList shownItems() const {
    QStringList uris;
    for (const QVariantList& call : bus.mockCalls(fileManager, fileManagerPath, QStringLiteral("ShowItems"))) {
      uris += call.value(0).toStringList();
    }
    return uris;
  }

  test::PrivateBus bus;
  minutari::test::OwnedProcess mock;
};

TEST_F(FileManagerRevealTest, TheFileManagerShowsTheFileSelected) {
  startFileManager();
  std::optional<QUrl> opened;
  revealInFileManager(QStringLiteral("/tmp/exports/Team sync.mnut"), [&](const QUrl& folder) { opened = folder; }, bus.connection());
  ASSERT_TRUE(minutari::test::waitFor([&] { return !shownItems().isEmpty(); }));
  EXPECT_EQ(shownItems(), QStringList{QStringLiteral("file:///tmp/exports/Team%20sync.mnut")});
  // The mock answered the call before it answered the question above; its answer has been handled once the
  // events queued meanwhile are.
  minutari::test::settleEvents();
  EXPECT_FALSE(opened);
}

TEST_F(FileManagerRevealTest, WithoutAFileManagerTheFolderOpens) {
  std::optional<QUrl> opened;
  revealInFileManager(QStringLiteral("/tmp/exports/Team sync.mnut"), [&](const QUrl& folder) { opened = folder; }, bus.connection());
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 30000));
  EXPECT_EQ(*opened, QUrl::fromLocalFile(QStringLiteral("/tmp/exports")));
}

}  // namespace
}  // namespace minutari::app
