#pragma once

// A folder whose name is not UTF-8, as a library under a folder named in Latin-1 has: "donn\xe9es". Qt cannot
// name it (a QTemporaryDir holding it cannot remove it), so it removes itself with all it holds.

#include "app/support/FilePath.h"

#include <QString>

namespace minutari::test {

class Latin1Folder {
 public:
  // Makes the folder "donn\xe9es" inside `parent`.
  explicit Latin1Folder(const QString& parent);
  ~Latin1Folder();
  Latin1Folder(const Latin1Folder&) = delete;
  Latin1Folder& operator=(const Latin1Folder&) = delete;

  const app::FilePath& path() const { return path_; }
  // The file `name` inside it.
  app::FilePath file(const char* name) const;
  // Moves `file` into it under its own name and gives its new name.
  app::FilePath moveIn(const QString& file) const;

 private:
  app::FilePath path_;
};

}  // namespace minutari::test
