#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <expected>
#include <functional>

namespace minutari::app {

class UserDefaults;

// Offers, once per location, to install the running application for this user: its folder is copied to
// ~/.local/opt/minutari, linked as ~/.local/bin/minutari and given a desktop entry, and the copy is started
// in place of this process. Declining is remembered.
class UserInstall {
 public:
  struct Services {
    QString home;
    // The folder holding the running executable.
    QString appDir;
    QProcessEnvironment environment;
    UserDefaults* defaults = nullptr;
    // Asks the user; true to install.
    std::function<bool()> askToInstall;
    std::function<void(const QString& error)> reportFailure;
    // Starts a program detached; false when it could not be started.
    std::function<bool(const QString& program)> launch;
  };

  static constexpr const char* declinedKey = "MnutaDeclinedMoveToApplications";

  explicit UserInstall(Services services);
  // With the user's own home, this executable, message boxes and QProcess.
  static UserInstall forThisProcess();

  static QString installDir(const QString& home);
  // Running from an installed place (the user's install, a package prefix) or from a build tree.
  static bool isInstalledOrBuildTree(const QString& appDir, const QString& home);
  bool shouldOffer() const;

  // True when the installed copy is being started and this process should end.
  bool offerIfNeeded();

  // Copies `appDir` into place next to a temporary sibling first, then links it and writes the entry.
  static std::expected<void, QString> install(const QString& appDir, const QString& home);

 private:
  Services services_;
};

}  // namespace minutari::app
