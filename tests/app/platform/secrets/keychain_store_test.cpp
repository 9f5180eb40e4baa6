// The key store against the test session's gnome-keyring, and against a session without one.
#include "app/platform/secrets/KeychainStore.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

const QString service = QString::fromUtf8(KeychainStore::service);

// secret-tool, another client of the same keyring, run with `input` on its standard input.
QByteArray secretTool(const QStringList& arguments, const QByteArray& input = {}) {
  QProcess tool;
  tool.start(QStringLiteral("secret-tool"), arguments);
  tool.write(input);
  tool.closeWriteChannel();
  tool.waitForFinished(10000);
  return tool.readAllStandardOutput();
}

// The keyring's items for the provider, as secret-tool lists them.
qsizetype itemsOf(const QString& provider) {
  return secretTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("service"), service,
                     QStringLiteral("account"), provider})
      .count("[/");
}

class KeychainStoreTest : public ::testing::Test {
 protected:
  // A provider of the test's own, so runs side by side never share an item.
  void SetUp() override {
    provider = QStringLiteral("test-%1-%2")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void TearDown() override { store.set(provider, {}); }

  KeychainStore store;
  QString provider;
};

TEST_F(KeychainStoreTest, SetGetReplaceAndRemove) {
  EXPECT_EQ(store.get(provider), (StoredKey{StoredKey::State::absent, {}}));
  EXPECT_TRUE(store.set(provider, QStringLiteral("sk-first")));
  EXPECT_EQ(store.get(provider), (StoredKey{StoredKey::State::present, QStringLiteral("sk-first")}));
  EXPECT_TRUE(store.set(provider, QStringLiteral("sk-second \u00e9")));
  EXPECT_TRUE(store.set(provider, QStringLiteral("sk-second \u00e9")));
  EXPECT_EQ(store.get(provider), (StoredKey{StoredKey::State::present, QStringLiteral("sk-second \u00e9")}));
  EXPECT_EQ(itemsOf(provider), 1);
  EXPECT_TRUE(store.set(provider, {}));
  EXPECT_EQ(store.get(provider).state, StoredKey::State::absent);
  EXPECT_EQ(itemsOf(provider), 0);
}

TEST_F(KeychainStoreTest, BytesThatAreNoTextReadAsNoKey) {
  secretTool({QStringLiteral("store"), QStringLiteral("--label=bad"), QStringLiteral("service"), service,
              QStringLiteral("account"), provider},
             QByteArray("\xff\xfe" "ab"));
  ASSERT_FALSE(secretTool({QStringLiteral("lookup"), QStringLiteral("service"), service, QStringLiteral("account"), provider}).isEmpty());
  EXPECT_EQ(store.get(provider), (StoredKey{StoredKey::State::absent, {}}));
}

TEST(KeychainStoreWithoutService, AnswersUnavailableAndSaysWhy) {
  QTemporaryDir runtime;
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=%1/no-bus").arg(runtime.path()));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  environment.remove(QStringLiteral("DISPLAY"));
  probe.setProcessEnvironment(environment);
  probe.start(QString::fromUtf8(MINUTARI_KEYRING_PROBE), {QStringLiteral("openai")});
  ASSERT_TRUE(probe.waitForFinished(20000));
  EXPECT_EQ(probe.readAllStandardOutput(), QByteArray("unavailable\n"));
  EXPECT_TRUE(probe.readAllStandardError().contains("KeychainStore.get(openai) failed: "));
}

}  // namespace
}  // namespace minutari::app
