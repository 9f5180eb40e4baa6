#include "app/platform/filemanager/FileManagerReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace minutari::app {

void revealInFileManager(const QString& path, std::function<void(const QUrl& folder)> openFolder, QDBusConnection bus) {
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
  if (!bus.isConnected()) {
    openFolder(folder);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [folder, openFolder = std::move(openFolder)](QDBusPendingCallWatcher* answered) {
                     if (answered->isError()) openFolder(folder);
                     answered->deleteLater();
                   });
}

void revealInFileManager(const QString& path) {
  revealInFileManager(path, [](const QUrl& folder) { QDesktopServices::openUrl(folder); });
}

}  // namespace minutari::app
