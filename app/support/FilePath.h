#pragma once

// A file's name as the file system holds it. On Linux a name is bytes, not text: a library under a folder
// named in Latin-1 gives names that are not UTF-8, and Qt 6 decodes every file name as UTF-8 whatever the
// locale (QFile, QFileInfo, QDir), so such a name cannot pass through a QString and still name its file.
// The paths the core hands out are therefore kept as their bytes, handed back and opened by them;
// `shown` is only for people to read.

#include <QByteArray>
#include <QFile>
#include <QHashFunctions>
#include <QString>

#include <expected>
#include <string>
#include <utility>

namespace minutari::app {

class FilePath {
 public:
  FilePath() = default;
  explicit FilePath(QByteArray bytes) : bytes_(std::move(bytes)) {}
  // A name Qt gave as text (a file dialog's choice, a folder Qt knows): the bytes Qt itself opens it by.
  // Only this way round is implicit: a text never loses what a name holds, the other way round can.
  FilePath(const QString& name) : bytes_(QFile::encodeName(name)) {}  // NOLINT(google-explicit-constructor)

  const QByteArray& bytes() const { return bytes_; }
  std::string toStdString() const { return bytes_.toStdString(); }
  bool isEmpty() const { return bytes_.isEmpty(); }
  // The name for people: U+FFFD in place of bytes that are not UTF-8. Never opened.
  QString shown() const { return QString::fromUtf8(bytes_); }
  // The last part of the name, as shown.
  QString shownFileName() const;

  // Whether a file or folder of this name exists, following symbolic links.
  bool exists() const;
  // Whether it is a regular file, following symbolic links.
  bool isFile() const;
  // The file called `name` in the same folder.
  FilePath sibling(const QString& name) const;
  // The folder holding this file or folder: "/" for a name at the top, empty for a bare name.
  FilePath parent() const;
  // Removes the file; true when it is gone, also when it was never there.
  bool remove() const;
  // Opens `file` on this name (read, write, truncate, append and unbuffered as `mode` says; a file opened
  // to write is created); on failure the reason, naming the file.
  std::expected<void, QString> open(QFile& file, QIODevice::OpenMode mode) const;

  bool operator==(const FilePath&) const = default;

 private:
  QByteArray bytes_;
};

inline size_t qHash(const FilePath& path, size_t seed = 0) { return qHash(path.bytes(), seed); }

}  // namespace minutari::app
