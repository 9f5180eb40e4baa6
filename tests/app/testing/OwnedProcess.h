#pragma once

#include <QProcess>

namespace minutari::test {

// A child process that never outlives its test: killed and reaped when the object goes, also when an
// assertion leaves the test early, and ended by the kernel when the test process itself dies first (a
// crash, a sanitizer's abort, ctest's timeout), so no window, player or mock is left running.
class OwnedProcess : public QProcess {
 public:
  explicit OwnedProcess(QObject* parent = nullptr);
  ~OwnedProcess() override;
  OwnedProcess(const OwnedProcess&) = delete;
  OwnedProcess& operator=(const OwnedProcess&) = delete;
};

}  // namespace minutari::test
