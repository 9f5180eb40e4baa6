#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace minutari::app {

// Registers the application's MCP server (the "minutari-mcp" executable) with LM Studio through
// "~/.lmstudio/mcp.json", and gives the same entry as text for other assistants. The file is the only
// state: every question looks at it again.
class McpRegistration {
 public:
  // The user's home folder, the executable beside the running application and the environment it needs.
  static McpRegistration forThisUser();
  // The server executable as it ships: beside the application's own executable in `applicationDir`.
  static QString serverIn(const QString& applicationDir);
  // The variables of this process that say where the library and the settings lie, when they are set:
  // assistant clients start servers with a few variables only (HOME, PATH, USER...), so the server would
  // otherwise look in the default places.
  static QJsonObject serverEnvironment();
  // `environment` goes into the entry as its "env" when it is not empty.
  McpRegistration(QString home, QString serverPath, QJsonObject environment = {});

  QString serverPath() const { return serverPath_; }
  bool serverExists() const;
  // LM Studio's folder (or anything of that name) is in the home folder.
  bool lmStudioInstalled() const;
  // Its configuration holds our entry, whatever the entry says.
  bool installedInLMStudio() const;
  // The entry as a JSON object to paste into another assistant's configuration.
  QString configSnippet() const;
  // Writes our entry into LM Studio's configuration, keeping everything else of a configuration that is a
  // JSON object; anything else is kept aside as "mcp.json.bak" first. The error text on failure.
  std::optional<QString> install() const;

 private:
  QString configPath() const;
  QJsonObject entry() const;

  QString home_;
  QString serverPath_;
  QJsonObject environment_;
};

}  // namespace minutari::app
