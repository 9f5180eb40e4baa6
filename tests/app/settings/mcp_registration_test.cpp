// Registering the MCP server with LM Studio, in a temporary home folder.
#include "app/settings/McpRegistration.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/env.hpp"
#include "tests/support/mount_required.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace minutari::app {
namespace {

class McpRegistrationTest : public ::testing::Test {
 protected:
  QString path(const QString& name) const { return QDir(home.path()).filePath(name); }
  void write(const QString& name, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path(name)).absolutePath());
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QJsonObject config() const { return QJsonDocument::fromJson(read(QStringLiteral(".lmstudio/mcp.json"))).object(); }

  QTemporaryDir home;
  McpRegistration mcp{home.path(), QStringLiteral("/opt/minutari/minutari-mcp")};
};

QJsonObject json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// The configuration that holds only our entry.
const QJsonObject onlyOurs = json(R"({"mcpServers": {"minutari": {"command": "/opt/minutari/minutari-mcp"}}})");

TEST_F(McpRegistrationTest, InstallsIntoAMissingFolder) {
  EXPECT_FALSE(mcp.lmStudioInstalled());
  EXPECT_EQ(mcp.install(), std::nullopt);
  EXPECT_TRUE(mcp.lmStudioInstalled());
  EXPECT_TRUE(mcp.installedInLMStudio());
  EXPECT_EQ(config(), onlyOurs);
  EXPECT_FALSE(QFile::exists(path(QStringLiteral(".lmstudio/mcp.json.bak"))));
}

TEST_F(McpRegistrationTest, KeepsOtherEntriesAndWhatIsNoConfigurationAside) {
  struct Case {
    const char* name;
    QByteArray before;
    QJsonObject after;
    bool backup;
  };
  const Case cases[] = {
      {"invalid JSON", "{not json", onlyOurs, true},
      {"not an object", "[1, 2]", onlyOurs, true},
      {"other kept", R"({"theme": "dark", "mcpServers": {"other": {"command": "/usr/bin/other"}}})",
       json(R"({"theme": "dark", "mcpServers": {"minutari": {"command": "/opt/minutari/minutari-mcp"},
                                                "other": {"command": "/usr/bin/other"}}})"),
       false},
      {"servers not an object", R"({"mcpServers": 3})", onlyOurs, false},
  };
  for (const Case& c : cases) {
    QFile::remove(path(QStringLiteral(".lmstudio/mcp.json.bak")));
    write(QStringLiteral(".lmstudio/mcp.json"), c.before);
    EXPECT_EQ(mcp.install(), std::nullopt) << c.name;
    EXPECT_EQ(config(), c.after) << c.name;
    EXPECT_EQ(QFile::exists(path(QStringLiteral(".lmstudio/mcp.json.bak"))), c.backup) << c.name;
    if (c.backup) {
      EXPECT_EQ(read(QStringLiteral(".lmstudio/mcp.json.bak")), c.before) << c.name;
    }
  }
}

TEST_F(McpRegistrationTest, InstallingTwiceLeavesOneEntryWithTheCurrentPath) {
  write(QStringLiteral(".lmstudio/mcp.json"), R"({"mcpServers": {"minutari": {"command": "/old/place"}}})");
  EXPECT_TRUE(mcp.installedInLMStudio());
  EXPECT_EQ(mcp.install(), std::nullopt);
  EXPECT_EQ(mcp.install(), std::nullopt);
  EXPECT_EQ(config(), onlyOurs);
  EXPECT_EQ(QDir(path(QStringLiteral(".lmstudio"))).entryList(QDir::Files), QStringList{QStringLiteral("mcp.json")});
}

TEST_F(McpRegistrationTest, AFileInTheFoldersPlaceIsAnError) {
  write(QStringLiteral(".lmstudio"), "not a folder");
  EXPECT_TRUE(mcp.lmStudioInstalled());
  EXPECT_FALSE(mcp.installedInLMStudio());
  const auto error = mcp.install();
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->isEmpty());
  EXPECT_EQ(read(QStringLiteral(".lmstudio")), QByteArray("not a folder"));
}

// Whether part of the new file fits or none of it, the user's configuration stays as it was and the
// failure gives the system's reason.
TEST_F(McpRegistrationTest, AFullDiskKeepsTheConfigurationAndSaysWhy) {
  const QString folder = path(QStringLiteral(".lmstudio"));
  test::SmallDisk disk(folder.toStdString(), 1024 * 1024);
  MINUTARI_REQUIRE_MOUNT(disk);
  const QByteArray before = R"({"notes": ")" + QByteArray(64 * 1024, 'x') +
                            R"(", "mcpServers": {"other": {"command": "/usr/bin/other"}}})";
  write(QStringLiteral(".lmstudio/mcp.json"), before);
  for (const uint64_t left : {uint64_t{16 * 1024}, uint64_t{0}}) {
    SCOPED_TRACE(left);
    disk.fill_leaving(left);
    EXPECT_EQ(mcp.install(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(read(QStringLiteral(".lmstudio/mcp.json")), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("mcp.json")});
  }
}

TEST_F(McpRegistrationTest, TheSnippetIsValidJsonForAnyPath) {
  const McpRegistration odd(home.path(), QStringLiteral("/home/a \"b\"\\c/minutari-mcp"));
  const QString snippet = odd.configSnippet();
  EXPECT_EQ(snippet.count(QLatin1Char('\n')), 6);
  EXPECT_TRUE(snippet.startsWith(QStringLiteral("{\n  \"mcpServers\": {\n    \"minutari\": {\n      \"command\": ")));
  QJsonParseError error;
  const QJsonDocument parsed = QJsonDocument::fromJson(snippet.toUtf8(), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << snippet.toStdString();
  EXPECT_EQ(parsed.object().value(QStringLiteral("mcpServers")).toObject().value(QStringLiteral("minutari")).toObject(),
            (QJsonObject{{QStringLiteral("command"), odd.serverPath()}}));
  EXPECT_EQ(mcp.configSnippet(),
            QStringLiteral("{\n  \"mcpServers\": {\n    \"minutari\": {\n      \"command\": \"/opt/minutari/minutari-mcp\"\n"
                           "    }\n  }\n}"));
}

TEST_F(McpRegistrationTest, TheEnvironmentTheServerNeedsGoesIntoTheEntry) {
  const QJsonObject environment{{QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/data/\"mine\"")},
                                {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/config")}};
  const McpRegistration custom(home.path(), QStringLiteral("/opt/minutari/minutari-mcp"), environment);
  const QJsonObject expected{{QStringLiteral("command"), QStringLiteral("/opt/minutari/minutari-mcp")},
                             {QStringLiteral("env"), environment}};
  EXPECT_EQ(custom.install(), std::nullopt);
  EXPECT_EQ(config().value(QStringLiteral("mcpServers")).toObject().value(QStringLiteral("minutari")).toObject(), expected);
  QJsonParseError error;
  const QJsonDocument snippet = QJsonDocument::fromJson(custom.configSnippet().toUtf8(), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << custom.configSnippet().toStdString();
  EXPECT_EQ(snippet.object().value(QStringLiteral("mcpServers")).toObject().value(QStringLiteral("minutari")).toObject(),
            expected);
}

TEST_F(McpRegistrationTest, OnlyVariablesThatAreSetAreRegistered) {
  const test::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
  {
    const test::ScopedEnv data("XDG_DATA_HOME", "/elsewhere/data");
    EXPECT_EQ(McpRegistration::serverEnvironment(),
              (QJsonObject{{QStringLiteral("XDG_DATA_HOME"), QStringLiteral("/elsewhere/data")}}));
  }
  const test::ScopedEnv data("XDG_DATA_HOME", "");
  EXPECT_TRUE(McpRegistration::serverEnvironment().isEmpty());
}

}  // namespace
}  // namespace minutari::app
