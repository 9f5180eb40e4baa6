#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace minutari::test {

// A process table laid out as /proc is, in a temporary folder: per pid a "stat" line naming the parent, an
// "exe" link to the binary (which need not exist) and a "cgroup" file.
class FakeProcTable {
 public:
  FakeProcTable() = default;

  QString root() const { return dir_.path(); }
  // `flatpakID` puts the process in the scope Flatpak runs that application in.
  void add(int64_t pid, int64_t parent, const QString& binaryPath, const QString& flatpakID = {});
  void remove(int64_t pid);

 private:
  QTemporaryDir dir_;
};

}  // namespace minutari::test
