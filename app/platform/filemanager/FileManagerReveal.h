#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>

#include <functional>

namespace minutari::app {

// Shows a file selected in the desktop's file manager (org.freedesktop.FileManager1.ShowItems on `bus`).
// Where no file manager answers, `openFolder` opens the file's folder instead. Returns at once; the answer
// is awaited on the caller's event loop.
void revealInFileManager(const QString& path, std::function<void(const QUrl& folder)> openFolder,
                         QDBusConnection bus = QDBusConnection::sessionBus());

// The fallback of every real caller: the folder in the desktop's default application.
void revealInFileManager(const QString& path);

}  // namespace minutari::app
