// The reveal against a file manager mocked on the test session's bus, and without one.
#include "app/platform/filemanager/FileManagerReveal.h"
#include "tests/app/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include <optional>

namespace minutari::app {
namespace {

const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");

bool fileManagerOnBus() { return QDBusConnection::sessionBus().interface()->isServiceRegistered(fileManager); }

QDBusMessage callMock(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(fileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                                     QStringLiteral("org.freedesktop.DBus.Mock"), method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call);
}

// The URIs of every ShowItems call the mock saw.
QStringList shownItems() {
  const QDBusMessage reply = callMock(QStringLiteral("GetMethodCalls"), {QStringLiteral("ShowItems")});
  QStringList uris;
  const auto calls = reply.arguments().value(0).value<QDBusArgument>();
  calls.beginArray();
  while (!calls.atEnd()) {
    qulonglong time = 0;
    QList<QDBusVariant> arguments;
    calls.beginStructure();
    calls >> time;
    calls.beginArray();
    while (!calls.atEnd()) {
      QDBusVariant argument;
      calls >> argument;
      arguments.append(argument);
    }
    calls.endArray();
    calls.endStructure();
    if (!arguments.isEmpty()) uris += qdbus_cast<QStringList>(arguments.first().variant());
  }
  calls.endArray();
  return uris;
}

class FileManagerRevealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "needs the test session bus";
  }
  void TearDown() override {
    if (mock.state() == QProcess::NotRunning) return;
    mock.terminate();
    mock.waitForFinished(5000);
  }
  void startFileManager() {
    mock.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-m"), QStringLiteral("dbusmock"), fileManager, QStringLiteral("/org/freedesktop/FileManager1"), fileManager});
    ASSERT_TRUE(QTest::qWaitFor(fileManagerOnBus, 10000));
    const QDBusMessage added = callMock(QStringLiteral("AddMethod"),
                                        {QString(), QStringLiteral("ShowItems"), QStringLiteral("ass"), QString(), QString()});
    ASSERT_NE(added.type(), QDBusMessage::ErrorMessage) << added.errorMessage().toStdString();
  }
  QProcess mock;
};

TEST_F(FileManagerRevealTest, TheFileManagerShowsTheFileSelected) {
  startFileManager();
  std::optional<QUrl> opened;
  revealInFileManager(QStringLiteral("/tmp/exports/Team sync.mnut"), [&](const QUrl& folder) { opened = folder; });
  ASSERT_TRUE(QTest::qWaitFor([] { return !shownItems().isEmpty(); }, 5000));
  EXPECT_EQ(shownItems(), QStringList{QStringLiteral("file:///tmp/exports/Team%20sync.mnut")});
  QTest::qWait(50);
  EXPECT_FALSE(opened);
}

TEST_F(FileManagerRevealTest, WithoutAFileManagerTheFolderOpens) {
  ASSERT_FALSE(fileManagerOnBus());
  std::optional<QUrl> opened;
  revealInFileManager(QStringLiteral("/tmp/exports/Team sync.mnut"), [&](const QUrl& folder) { opened = folder; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 5000));
  EXPECT_EQ(*opened, QUrl::fromLocalFile(QStringLiteral("/tmp/exports")));
}

}  // namespace
}  // namespace minutari::app
