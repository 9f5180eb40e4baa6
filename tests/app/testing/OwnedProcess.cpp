#include "tests/app/testing/OwnedProcess.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace minutari::test {

OwnedProcess::OwnedProcess(QObject* parent) : QProcess(parent) {
  setChildProcessModifier([parent = getpid()] {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The test may have died between the fork and the line above.
    if (getppid() != parent) _exit(1);
  });
}

OwnedProcess::~OwnedProcess() {
  if (state() == QProcess::NotRunning) return;
  kill();
  waitForFinished();
}

}  // namespace minutari::test
