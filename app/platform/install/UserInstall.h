#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <expected>
#include <functional>

namespace minutari::app {

class UserDefaults;

// Offers, once per location, to install the running application for this user: its own files (the
// program, its libraries and data, never whatever else shares its folder) are copied to
// ~/.local/opt/minutari, linked as ~/.local/bin/minutari and given a desktop entry, and the copy is started
// in place of this process. Declining is remembered.
class UserInstall {
 public:
  // Files copied so far and in all; called on the thread that copies.
  using Progress = std::function<void(int done, int total)>;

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
    // Runs the copy off the GUI thread while it shows its progress, and returns its outcome.
    std::function<std::expected<void, QString>(const std::function<std::expected<void, QString>(Progress)>& copy)>
        runWithProgress;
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

  // The application's own entries in its folder: the program and its helper, its libraries, and the
  // folders of libraries and data it ships with.
  static const QStringList ownEntries;

  // Copies the application's own files from `appDir` into a temporary sibling of the install first, swaps
  // it into place, then links it and writes the entry.
  static std::expected<void, QString> install(const QString& appDir, const QString& home, const Progress& progress = {});

 private:
  Services services_;
};

}  // namespace minutari::app
