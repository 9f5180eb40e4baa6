#pragma once

#include <QString>

namespace minutari::app {

class UserDefaults;

// The folder each kind of file panel opens in: the one last chosen in a panel of that kind while it still
// exists, else the home folder (never the process's working directory).
class FileDialogFolders {
 public:
  enum class Kind { import, exportFile };

  explicit FileDialogFolders(UserDefaults* defaults) : defaults_(defaults) {}

  QString folder(Kind kind) const;
  // `name` in the folder of `kind`.
  QString proposed(Kind kind, const QString& name) const;
  // Remembers the folder of the file just chosen.
  void remember(Kind kind, const QString& chosenFile);

 private:
  UserDefaults* defaults_;
};

}  // namespace minutari::app
