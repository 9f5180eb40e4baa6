// The handlers of termination signals on a real process: the first signal reaches the event loop, a second
// one ends the process at once.
#include "app/shell/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace minutari::app {
namespace {

TEST(TerminationSignals, EachSignalReachesTheEventLoop) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    TerminationSignals handlers;
    QSignalSpy received(&handlers, &TerminationSignals::received);
    ASSERT_EQ(::raise(signal), 0);
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(received.takeFirst().at(0).toInt(), signal);
  }
}

TEST(TerminationSignals, ASecondSignalEndsTheProcessAtOnce) {
  TerminationSignals handlers;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    _exit(0);  // not reached while the handler works
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

}  // namespace
}  // namespace minutari::app
