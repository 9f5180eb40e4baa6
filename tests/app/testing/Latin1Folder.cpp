#include "tests/app/testing/Latin1Folder.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace minutari::test {

Latin1Folder::Latin1Folder(const QString& parent) : path_(QFile::encodeName(parent) + "/donn\xe9" "es") {
  std::filesystem::create_directories(path_.toStdString());
}

Latin1Folder::~Latin1Folder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_.toStdString(), ignored);
}

app::FilePath Latin1Folder::file(const char* name) const { return app::FilePath(path_.bytes() + '/' + name); }

app::FilePath Latin1Folder::moveIn(const QString& file) const {
  const app::FilePath moved(path_.bytes() + '/' + QFile::encodeName(QFileInfo(file).fileName()));
  if (std::rename(QFile::encodeName(file).constData(), moved.bytes().constData()) != 0)
    throw std::runtime_error("cannot move " + file.toStdString());
  return moved;
}

}  // namespace minutari::test
