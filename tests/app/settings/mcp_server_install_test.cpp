// "Add to LM Studio" in a real build: the entry it writes names the server built beside the application, and
// that command starts a server that answers an assistant's handshake.
#include "app/settings/IntegrationsTab.h"
#include "tests/app/settings/SettingsTestBench.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

namespace minutari::app {
namespace {

QJsonObject readJson(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The first line the command writes after it is sent an initialize request.
QJsonObject handshake(const QString& command, const QString& home) {
  QProcess server;
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
  server.setProcessEnvironment(environment);
  server.start(command, {});
  if (!server.waitForStarted()) return {};
  server.write(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
               R"("capabilities":{},"clientInfo":{"name":"settings-test","version":"1"}}})"
               "\n");
  while (!server.canReadLine() && server.waitForReadyRead(60000)) {
  }
  const QJsonObject reply = QJsonDocument::fromJson(server.readLine()).object();
  server.closeWriteChannel();
  server.waitForFinished();
  return reply;
}

TEST(McpServerInstall, AddToLMStudioRegistersTheServerBuiltBesideTheApplication) {
  SettingsTestBench bench;
  const QString applicationDir = QFileInfo(QStringLiteral(MINUTARI_APP)).absolutePath();
  SettingsModel model({&bench.keys, [] { return true; },
                       McpRegistration(bench.home.path(), McpRegistration::serverIn(applicationDir)), 8000000000});
  IntegrationsTab tab(model);
  QDir(bench.home.path()).mkpath(QStringLiteral(".lmstudio"));
  tab.show();
  tab.showState();
  EXPECT_FALSE(tab.serverMissing()->isVisible());
  ASSERT_TRUE(tab.addButton()->isVisible());
  ASSERT_TRUE(tab.addButton()->isEnabled());
  tab.addButton()->click();
  EXPECT_EQ(tab.lmStudioState()->text(), QStringLiteral("\u2714 Installed in LM Studio"));

  const QString command = readJson(QDir(bench.home.path()).filePath(QStringLiteral(".lmstudio/mcp.json")))
                              .value(QStringLiteral("mcpServers")).toObject()
                              .value(QStringLiteral("minutari")).toObject()
                              .value(QStringLiteral("command")).toString();
  EXPECT_EQ(command, QDir(applicationDir).filePath(QStringLiteral("minutari-mcp")));
  ASSERT_TRUE(QFileInfo(command).isExecutable()) << command.toStdString();
  const QJsonObject reply = handshake(command, bench.home.path());
  EXPECT_EQ(reply.value(QStringLiteral("result")).toObject().value(QStringLiteral("serverInfo")).toObject()
                .value(QStringLiteral("name")).toString(),
            QStringLiteral("minutari-mcp"));
}

}  // namespace
}  // namespace minutari::app
