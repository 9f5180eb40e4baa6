#include "app/platform/install/UserInstall.h"

#include "app/support/Logging.h"
#include "app/support/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>

namespace minutari::app {

namespace {

const QString executableName = QStringLiteral("minutari");

bool isInside(const QString& path, const QString& folder) {
  const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return (path + QLatin1Char('/')).startsWith(prefix);
}

std::expected<void, QString> copyTree(const QString& from, const QString& to) {
  QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QFileInfo entry(entries.next());
    const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(entry.filePath());
    if (entry.isDir() && !entry.isSymLink()) {
      if (!QDir().mkpath(target)) return std::unexpected(QStringLiteral("cannot create %1").arg(target));
      continue;
    }
    QFile::remove(target);
    const bool copied = entry.isSymLink() ? QFile::link(entry.symLinkTarget(), target) : QFile::copy(entry.filePath(), target);
    if (!copied) return std::unexpected(QStringLiteral("cannot copy %1").arg(entry.filePath()));
  }
  return {};
}

QString desktopEntry(const QString& executable) {
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Minutari\n"
             "Comment=Record your meetings and keep them on this computer\n"
             "Exec=\"%1\"\n"
             "Icon=audio-input-microphone\n"
             "Terminal=false\n"
             "Categories=AudioVideo;Audio;Recorder;\n")
      .arg(executable);
}

std::expected<void, QString> writeFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).path());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
    return std::unexpected(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
  return {};
}

bool askWithMessageBox() {
  QMessageBox box;
  box.setWindowTitle(QStringLiteral("Minutari"));
  box.setText(QStringLiteral("Install Minutari for this user?"));
  box.setInformativeText(
      QStringLiteral("Minutari works best installed — updates and microphone/system-audio access stay reliable there. "
                     "Running it from a download folder can break updates."));
  auto* install = box.addButton(QStringLiteral("Install for This User"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Do Not Install"), QMessageBox::RejectRole);
  box.setDefaultButton(install);
  box.exec();
  return box.clickedButton() == install;
}

void reportWithMessageBox(const QString& error) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Minutari"), QStringLiteral("Couldn't install Minutari"));
  box.setInformativeText(QStringLiteral("You can copy its folder into ~/.local/opt/minutari yourself.\n\n") + error);
  box.exec();
}

}  // namespace

UserInstall::UserInstall(Services services) : services_(std::move(services)) {}

UserInstall UserInstall::forThisProcess() {
  return UserInstall({QDir::homePath(), QCoreApplication::applicationDirPath(), QProcessEnvironment::systemEnvironment(),
                      &UserDefaults::standard(), askWithMessageBox, reportWithMessageBox,
                      [](const QString& program) { return QProcess::startDetached(program, {}); }});
}

QString UserInstall::installDir(const QString& home) { return home + QStringLiteral("/.local/opt/minutari"); }

bool UserInstall::isInstalledOrBuildTree(const QString& appDir, const QString& home) {
  const QString dir = QDir::cleanPath(appDir);
  for (const QString& place : {installDir(home), QStringLiteral("/usr"), QStringLiteral("/opt")})
    if (isInside(dir, place)) return true;
  // A build tree: the build system's cache sits a level or two above the executable.
  QDir up(dir);
  for (int level = 0; level < 3; ++level) {
    if (up.exists(QStringLiteral("CMakeCache.txt"))) return true;
    if (!up.cdUp()) break;
  }
  return false;
}

bool UserInstall::shouldOffer() const {
  if (services_.environment.contains(QStringLiteral("MNUTA_AUTO_BOTH_TEST")) ||
      services_.environment.contains(QStringLiteral("MNUTA_SKIP_ONBOARDING")))
    return false;
  if (services_.defaults->value(QStringLiteral("MnutaDemoMode"), false).toBool()) return false;
  if (isInstalledOrBuildTree(services_.appDir, services_.home)) return false;
  return !services_.defaults->value(QString::fromLatin1(declinedKey), false).toBool();
}

bool UserInstall::offerIfNeeded() {
  if (!shouldOffer()) return false;
  if (!services_.askToInstall()) {
    services_.defaults->setValue(QString::fromLatin1(declinedKey), true);
    return false;
  }
  if (const auto installed = install(services_.appDir, services_.home); !installed) {
    qCWarning(lcApplication).noquote() << QStringLiteral("install for this user failed: %1").arg(installed.error());
    services_.reportFailure(installed.error());
    return false;
  }
  services_.launch(installDir(services_.home) + QLatin1Char('/') + executableName);
  return true;
}

std::expected<void, QString> UserInstall::install(const QString& appDir, const QString& home) {
  const QString destination = installDir(home);
  const QString parent = QFileInfo(destination).path();
  if (!QDir().mkpath(parent)) return std::unexpected(QStringLiteral("cannot create %1").arg(parent));
  // The copy is made beside the old install and swapped in only once complete.
  QTemporaryDir staging(parent + QStringLiteral("/.minutari-install-XXXXXX"));
  if (!staging.isValid()) return std::unexpected(QStringLiteral("cannot create a folder in %1").arg(parent));
  if (auto copied = copyTree(appDir, staging.path()); !copied) return copied;
  if (!QFileInfo(staging.filePath(executableName)).isExecutable())
    return std::unexpected(QStringLiteral("the copy of %1 holds no program to start").arg(appDir));
  const QString previous = destination + QStringLiteral(".previous");
  QDir(previous).removeRecursively();
  if (QFileInfo::exists(destination) && !QDir().rename(destination, previous))
    return std::unexpected(QStringLiteral("cannot replace %1").arg(destination));
  if (!QDir().rename(staging.path(), destination)) {
    QDir().rename(previous, destination);
    return std::unexpected(QStringLiteral("cannot move the copy to %1").arg(destination));
  }
  staging.setAutoRemove(false);
  QDir(previous).removeRecursively();

  const QString executable = destination + QLatin1Char('/') + executableName;
  const QString link = home + QStringLiteral("/.local/bin/") + executableName;
  QDir().mkpath(QFileInfo(link).path());
  QFile::remove(link);
  if (!QFile::link(executable, link)) return std::unexpected(QStringLiteral("cannot link %1").arg(link));
  return writeFile(home + QStringLiteral("/.local/share/applications/minutari.desktop"), desktopEntry(executable).toUtf8());
}

}  // namespace minutari::app
