#pragma once

#include <QString>

#include <optional>

namespace minutari::app {

// Registers the application's MCP server (the "minutari-mcp" executable) with LM Studio through
// "~/.lmstudio/mcp.json", and gives the same entry as text for other assistants. The file is the only
// state: every question looks at it again.
class McpRegistration {
 public:
  // The user's home folder and the executable beside the running application.
  static McpRegistration forThisUser();
  // The server executable as it ships: beside the application's own executable in `applicationDir`.
  static QString serverIn(const QString& applicationDir);
  McpRegistration(QString home, QString serverPath);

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

  QString home_;
  QString serverPath_;
};

}  // namespace minutari::app
