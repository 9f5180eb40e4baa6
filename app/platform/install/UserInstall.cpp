#include "app/platform/install/UserInstall.h"

#include "app/support/Logging.h"
#include "app/support/UserDefaults.h"
#include "app/support/WholeWrite.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QThreadPool>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace minutari::app {

namespace {

const QString executableName = QStringLiteral("minutari");

bool isInside(const QString& path, const QString& folder) {
  const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return (path + QLatin1Char('/')).startsWith(prefix);
}

// The application's own files under `from`, folders first; the paths are relative to it.
QStringList ownFiles(const QString& from) {
  QStringList files;
  const QDir root(from);
  for (const QFileInfo& entry : root.entryInfoList(UserInstall::ownEntries, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    files.append(entry.fileName());
    if (!entry.isDir() || entry.isSymLink()) continue;
    QDirIterator inside(entry.filePath(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
    while (inside.hasNext()) files.append(root.relativeFilePath(inside.next()));
  }
  return files;
}

// A link to a file of the copied folder (libminutari_core.so to its versioned name) points into the copy,
// which outlives the folder it came from; any other keeps its target.
QString linkTargetOfCopy(const QFileInfo& link, const QString& from) {
  const QString target = link.symLinkTarget();
  return isInside(target, from) ? QDir(link.absolutePath()).relativeFilePath(target) : target;
}

std::expected<void, QString> copyOwnFiles(const QString& from, const QString& to, const UserInstall::Progress& progress) {
  const QStringList files = ownFiles(from);
  for (qsizetype done = 0; done < files.size(); ++done) {
    const QFileInfo entry(from + QLatin1Char('/') + files[done]);
    const QString target = to + QLatin1Char('/') + files[done];
    if (entry.isDir() && !entry.isSymLink()) {
      if (!QDir().mkpath(target)) return std::unexpected(QStringLiteral("cannot create %1").arg(target));
    } else {
      QFile source(entry.filePath());
      const bool copied = entry.isSymLink() ? QFile::link(linkTargetOfCopy(entry, from), target) : source.copy(target);
      // A full disk says so here; the staging folder with the partial copy goes with the caller's scope.
      if (!copied)
        return std::unexpected(QStringLiteral("cannot copy %1: %2").arg(entry.filePath(), source.errorString()));
    }
    if (progress) progress(static_cast<int>(done + 1), static_cast<int>(files.size()));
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
  if (auto saved = WholeWrite::save(path, contents); !saved)
    return std::unexpected(QStringLiteral("cannot write %1: %2").arg(path, saved.error()));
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

// The copy runs on the pool; the dialog's own loop keeps the window drawn and counts the files. The dialog
// outlives the copy: it is left only once the outcome is in.
std::expected<void, QString> copyWithProgressDialog(
    const std::function<std::expected<void, QString>(UserInstall::Progress)>& copy) {
  QProgressDialog dialog(QStringLiteral("Installing Minutari…"), QString(), 0, 0);
  dialog.setWindowTitle(QStringLiteral("Minutari"));
  dialog.setMinimumDuration(0);
  dialog.setWindowModality(Qt::ApplicationModal);
  auto outcome = std::make_shared<std::optional<std::expected<void, QString>>>();
  QProgressDialog* shown = &dialog;
  QThreadPool::globalInstance()->start([copy, shown, outcome] {
    auto result = copy([shown](int done, int total) {
      QMetaObject::invokeMethod(shown, [shown, done, total] {
        shown->setMaximum(total);
        shown->setValue(done);
      }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(shown, [shown, outcome, result = std::move(result)] {
      *outcome = result;
      shown->accept();
    }, Qt::QueuedConnection);
  });
  while (!*outcome) dialog.exec();
  return **outcome;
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
                      [](const QString& program) { return QProcess::startDetached(program, {}); },
                      copyWithProgressDialog});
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
  const auto installed = services_.runWithProgress([this](const Progress& progress) {
    return install(services_.appDir, services_.home, progress);
  });
  if (!installed) {
    qCWarning(lcApplication).noquote() << QStringLiteral("install for this user failed: %1").arg(installed.error());
    services_.reportFailure(installed.error());
    return false;
  }
  services_.launch(installDir(services_.home) + QLatin1Char('/') + executableName);
  return true;
}

const QStringList UserInstall::ownEntries{
    QStringLiteral("minutari"),          QStringLiteral("minutari-mcp"),      QStringLiteral("libminutari*.so*"),
    QStringLiteral("libggml*.so*"),      QStringLiteral("libllama*.so*"),     QStringLiteral("libsherpa-onnx*.so*"),
    QStringLiteral("libonnxruntime*.so*"), QStringLiteral("lib"),             QStringLiteral("share")};

std::expected<void, QString> UserInstall::install(const QString& appDir, const QString& home, const Progress& progress) {
  const QString destination = installDir(home);
  const QString source = QDir::cleanPath(QDir(appDir).absolutePath());
  // Copying a folder into itself never ends; the home folder holds the install, so it is no source either.
  if (isInside(destination, source))
    return std::unexpected(QStringLiteral("%1 lies inside %2, the folder Minutari runs from").arg(destination, source));
  const QString parent = QFileInfo(destination).path();
  if (!QDir().mkpath(parent)) return std::unexpected(QStringLiteral("cannot create %1").arg(parent));
  // The copy is made beside the old install and swapped in only once complete.
  QTemporaryDir staging(parent + QStringLiteral("/.minutari-install-XXXXXX"));
  if (!staging.isValid()) return std::unexpected(QStringLiteral("cannot create a folder in %1").arg(parent));
  if (auto copied = copyOwnFiles(source, staging.path(), progress); !copied) return copied;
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
