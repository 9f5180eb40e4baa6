#pragma once

#include "tests/app/testing/OwnedProcess.h"
#include "tests/app/testing/PrivateBus.h"

#include <QStringList>

namespace minutari::test {

// The desktop's file manager as the application reaches it on the session bus (org.freedesktop.FileManager1,
// python3-dbusmock), where the application shows a file it wrote: what it was asked to show tells the test
// that an export finished, and where to.
class DesktopFileManager {
 public:
  explicit DesktopFileManager(const PrivateBus& bus);

  bool running() const { return running_; }
  // The local paths of every file the application asked it to show, oldest first.
  QStringList shownFiles() const;

 private:
  const PrivateBus& bus_;
  OwnedProcess mock_;
  bool running_ = false;
};

}  // namespace minutari::test
