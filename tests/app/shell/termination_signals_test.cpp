// The handlers of termination signals on a real process: the first signal reaches the event loop; another
// kind after it belongs to the same quit, while the same signal again, or a quit that outlasts its grace,
// ends the process at once.
#include "app/shell/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <vector>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;

// How a child of this process with the handlers installed ended after `act`: its exit status.
int exitStatusOfChild(const std::function<void()>& act) {
  const pid_t child = ::fork();
  if (child == 0) {
    act();
    _exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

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

TEST(TerminationSignals, OnlyTheSameSignalAgainEndsTheProcessAtOnce) {
  struct Case {
    std::vector<int> sent;
    int exitStatus;  // 0: the process went on to end by itself
  };
  const Case cases[] = {{{SIGTERM, SIGHUP}, 0},
                        {{SIGHUP, SIGTERM, SIGINT}, 0},
                        {{SIGTERM, SIGTERM}, 128 + SIGTERM},
                        {{SIGHUP, SIGINT, SIGHUP}, 128 + SIGHUP}};
  TerminationSignals handlers;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sent));
    EXPECT_EQ(exitStatusOfChild([&] {
                for (const int signal : c.sent) ::raise(signal);
              }),
              c.exitStatus);
  }
}

// A session's end sends its signals and waits; a quit that hangs must not keep the logout waiting.
TEST(TerminationSignals, AQuitStillUnderWayAfterItsGraceEndsTheProcess) {
  TerminationSignals handlers(1s);
  EXPECT_EQ(exitStatusOfChild([] {
              ::raise(SIGTERM);
              ::raise(SIGHUP);
              for (;;) ::pause();
            }),
            128 + SIGTERM);
}

}  // namespace
}  // namespace minutari::app
