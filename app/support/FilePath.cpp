#include "app/support/FilePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace minutari::app {

namespace {

// The folder part of the name, up to and with its last "/"; empty for a bare file name.
QByteArray folderOf(const QByteArray& bytes) { return bytes.left(bytes.lastIndexOf('/') + 1); }

bool statOf(const QByteArray& bytes, struct stat& info) { return ::stat(bytes.constData(), &info) == 0; }

}  // namespace

QString FilePath::shownFileName() const { return QString::fromUtf8(bytes_.mid(bytes_.lastIndexOf('/') + 1)); }

bool FilePath::exists() const {
  struct stat info {};
  return !isEmpty() && statOf(bytes_, info);
}

bool FilePath::isFile() const {
  struct stat info {};
  return !isEmpty() && statOf(bytes_, info) && S_ISREG(info.st_mode);
}

FilePath FilePath::sibling(const QString& name) const { return FilePath(folderOf(bytes_) + QFile::encodeName(name)); }

FilePath FilePath::parent() const {
  const qsizetype slash = bytes_.lastIndexOf('/');
  return FilePath(slash == 0 ? QByteArray("/") : bytes_.left(std::max<qsizetype>(slash, 0)));
}

bool FilePath::remove() const { return ::unlink(bytes_.constData()) == 0 || errno == ENOENT; }

std::expected<void, QString> FilePath::open(QFile& file, QIODevice::OpenMode mode) const {
  int flags = O_CLOEXEC;
  if (mode.testFlag(QIODevice::ReadWrite)) {
    flags |= O_RDWR | O_CREAT;
  } else if (mode.testFlag(QIODevice::WriteOnly)) {
    flags |= O_WRONLY | O_CREAT;
  } else {
    flags |= O_RDONLY;
  }
  if (mode.testFlag(QIODevice::Truncate)) flags |= O_TRUNC;
  if (mode.testFlag(QIODevice::Append)) flags |= O_APPEND;
  const int descriptor = ::open(bytes_.constData(), flags, 0666);
  if (descriptor < 0) return std::unexpected(QStringLiteral("%1: %2").arg(shown(), QString::fromLocal8Bit(std::strerror(errno))));
  if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    return std::unexpected(QStringLiteral("%1: %2").arg(shown(), file.errorString()));
  }
  return {};
}

}  // namespace minutari::app
