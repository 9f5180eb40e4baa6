#pragma once

#include "app/support/FilePath.h"

#include <QDBusConnection>
#include <QString>

#include <functional>

namespace minutari::app {

// Whether anything on the desktop showed the file; answered once, on the caller's thread.
using RevealAnswer = std::function<void(bool shown)>;
// Shows a file the application wrote, then answers: the callers' seam, which tests script.
using RevealFile = std::function<void(const QString& path, RevealAnswer answer)>;
// Opens a folder, then answers: the seam for the library's folders, whose names need not be UTF-8.
using OpenFolder = std::function<void(const FilePath& folder, RevealAnswer answer)>;

// What the desktop offers to show a file, tried in this order.
struct DesktopOpeners {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Run with the folder's URL as its one argument when nothing on the bus shows the file; its exit status 0
  // is taken as shown.
  QString folderOpener = QStringLiteral("xdg-open");
};

// Shows the file selected in the desktop's file manager (org.freedesktop.FileManager1.ShowItems); where none
// answers, its folder through the desktop portal (org.freedesktop.portal.OpenURI.OpenDirectory); where no
// portal answers either, its folder through the folder opener. Returns at once; the answers are awaited on
// the caller's event loop.
void revealInFileManager(const QString& path, RevealAnswer answer, const DesktopOpeners& openers = {});

// Opens a folder in the desktop's file manager (org.freedesktop.FileManager1.ShowFolders); where none answers,
// through the folder opener. Returns at once, as above.
void openFolderInFileManager(const FilePath& folder, RevealAnswer answer, const DesktopOpeners& openers = {});

}  // namespace minutari::app
