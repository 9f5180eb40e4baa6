#include "app/settings/McpRegistration.h"

#include "app/support/Logging.h"
#include "app/support/WholeWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace minutari::app {

namespace {

const QString serverName = QStringLiteral("minutari");
const QString serversKey = QStringLiteral("mcpServers");

// The file as a JSON object, none when it is missing, unreadable or holds something else.
std::optional<QJsonObject> readObject(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  if (!document.isObject()) return std::nullopt;
  return document.object();
}

// `text` as a JSON string, quotes included.
QString jsonString(const QString& text) {
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

McpRegistration McpRegistration::forThisUser() {
  return {QDir::homePath(), serverIn(QCoreApplication::applicationDirPath()), serverEnvironment()};
}

QJsonObject McpRegistration::serverEnvironment() {
  QJsonObject environment;
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) environment.insert(QLatin1String(name), value);
  }
  return environment;
}

QString McpRegistration::serverIn(const QString& applicationDir) {
  return QDir(applicationDir).filePath(QStringLiteral("minutari-mcp"));
}

McpRegistration::McpRegistration(QString home, QString serverPath, QJsonObject environment)
    : home_(std::move(home)), serverPath_(std::move(serverPath)), environment_(std::move(environment)) {}

QJsonObject McpRegistration::entry() const {
  QJsonObject entry{{QStringLiteral("command"), serverPath_}};
  if (!environment_.isEmpty()) entry.insert(QStringLiteral("env"), environment_);
  return entry;
}

QString McpRegistration::configPath() const { return QDir(home_).filePath(QStringLiteral(".lmstudio/mcp.json")); }

bool McpRegistration::serverExists() const { return QFileInfo(serverPath_).isFile(); }

bool McpRegistration::lmStudioInstalled() const { return QFileInfo::exists(QDir(home_).filePath(QStringLiteral(".lmstudio"))); }

bool McpRegistration::installedInLMStudio() const {
  const auto root = readObject(configPath());
  return root && root->value(serversKey).isObject() && root->value(serversKey).toObject().contains(serverName);
}

QString McpRegistration::configSnippet() const {
  QString environment;
  if (!environment_.isEmpty()) {
    QStringList variables;
    for (auto variable = environment_.begin(); variable != environment_.end(); ++variable) {
      variables.append(QStringLiteral("        %1: %2").arg(jsonString(variable.key()), jsonString(variable.value().toString())));
    }
    environment = QStringLiteral(",\n      \"env\": {\n%1\n      }").arg(variables.join(QStringLiteral(",\n")));
  }
  return QStringLiteral("{\n  \"mcpServers\": {\n    \"minutari\": {\n      \"command\": %1%2\n    }\n  }\n}")
      .arg(jsonString(serverPath_), environment);
}

std::optional<QString> McpRegistration::install() const {
  const QString path = configPath();
  const auto existing = readObject(path);
  QJsonObject root = existing.value_or(QJsonObject());
  QJsonObject servers = root.value(serversKey).toObject();
  servers.insert(serverName, entry());
  root.insert(serversKey, servers);

  auto failed = [](const QString& reason) {
    qCWarning(lcSettingsModel).noquote() << QStringLiteral("LM Studio mcp.json write failed: %1").arg(reason);
    return std::optional<QString>(reason);
  };
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return failed(QStringLiteral("Cannot create the folder %1.").arg(folder));
  // What the user had there is not ours to lose, even when it is no configuration we can read.
  const QString backup = path + QStringLiteral(".bak");
  if (!existing && QFileInfo::exists(path)) {
    QFile::remove(backup);
    if (!QFile::copy(path, backup)) return failed(QStringLiteral("Cannot keep the old file as %1.").arg(backup));
  }
  if (auto saved = WholeWrite::save(path, QJsonDocument(root).toJson(QJsonDocument::Indented)); !saved)
    return failed(saved.error());
  return std::nullopt;
}

}  // namespace minutari::app
