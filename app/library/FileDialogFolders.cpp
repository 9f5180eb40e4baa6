#include "app/library/FileDialogFolders.h"

#include "app/support/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

namespace minutari::app {

namespace {

QString keyOf(FileDialogFolders::Kind kind) {
  return kind == FileDialogFolders::Kind::import ? QStringLiteral("LastImportFolder") : QStringLiteral("LastExportFolder");
}

}  // namespace

QString FileDialogFolders::folder(Kind kind) const {
  const QString remembered = defaults_ ? defaults_->value(keyOf(kind)).toString() : QString();
  if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) return remembered;
  return QDir::homePath();
}

QString FileDialogFolders::proposed(Kind kind, const QString& name) const { return QDir(folder(kind)).filePath(name); }

void FileDialogFolders::remember(Kind kind, const QString& chosenFile) {
  if (defaults_ && !chosenFile.isEmpty()) defaults_->setValue(keyOf(kind), QFileInfo(chosenFile).absolutePath());
}

}  // namespace minutari::app
