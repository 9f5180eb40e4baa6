#include "app/platform/filemanager/FileManagerReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

namespace minutari::app {

namespace {

// Calls `call` on `bus` and hands its success to `answered` once the reply is in.
void callThen(const QDBusConnection& bus, const QDBusMessage& call, std::function<void(bool)> answered) {
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [answered = std::move(answered)](QDBusPendingCallWatcher* reply) {
                     reply->deleteLater();
                     answered(!reply->isError());
                   });
}

// The file's URL: its name's bytes percent-encoded, so that a name that is not UTF-8 keeps them.
QString urlOf(const FilePath& path) {
  return QUrl::fromEncoded("file://" + path.bytes().toPercentEncoding("/")).toString(QUrl::FullyEncoded);
}

void openWithFolderOpener(const FilePath& folder, const QString& opener, const RevealAnswer& answer) {
  auto* process = new QProcess();
  process->setProgram(opener);
  process->setArguments({urlOf(folder)});
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process, [process, answer](int code, QProcess::ExitStatus status) {
    process->deleteLater();
    answer(status == QProcess::NormalExit && code == 0);
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, answer](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    process->deleteLater();
    answer(false);
  });
  process->start();
}

// The portal opens the folder that holds the file it is handed.
void openWithPortal(const QString& file, const DesktopOpeners& openers, const RevealAnswer& answer) {
  const FilePath folder = QFileInfo(file).absolutePath();
  const auto fallBack = [folder, opener = openers.folderOpener, answer] { openWithFolderOpener(folder, opener, answer); };
  const int descriptor = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0 || !openers.bus.isConnected()) {
    if (descriptor >= 0) ::close(descriptor);
    return fallBack();
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenDirectory"));
  call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(descriptor)) << QVariantMap();
  ::close(descriptor);
  callThen(openers.bus, call, [answer, fallBack](bool shown) {
    if (shown) return answer(true);
    fallBack();
  });
}

}  // namespace

void revealInFileManager(const QString& path, RevealAnswer answer, const DesktopOpeners& openers) {
  const QString file = QFileInfo(path).absoluteFilePath();
  if (!openers.bus.isConnected()) return openWithPortal(file, openers, answer);
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)} << QString();
  callThen(openers.bus, call, [file, openers, answer](bool shown) {
    if (shown) return answer(true);
    openWithPortal(file, openers, answer);
  });
}

void openFolderInFileManager(const FilePath& folder, RevealAnswer answer, const DesktopOpeners& openers) {
  if (!openers.bus.isConnected()) return openWithFolderOpener(folder, openers.folderOpener, answer);
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowFolders"));
  call << QStringList{urlOf(folder)} << QString();
  callThen(openers.bus, call, [folder, opener = openers.folderOpener, answer](bool shown) {
    if (shown) return answer(true);
    openWithFolderOpener(folder, opener, answer);
  });
}

}  // namespace minutari::app
