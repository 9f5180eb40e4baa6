#include "app/support/PoolJob.h"
#include "app/support/SerialQueue.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/support/gate.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace minutari::app {
namespace {

TEST(SerialQueue, RunsJobsInOrderOnOneNamedThread) {
  std::vector<int> order;
  std::vector<QThread*> threads;
  {
    SerialQueue queue(QStringLiteral("SystemAudioRecorder"));
    for (int i = 0; i < 50; ++i) {
      queue.post([&, i] {
        order.push_back(i);
        threads.push_back(QThread::currentThread());
      });
    }
    char name[16] = {};
    queue.runAndWait([&] { pthread_getname_np(pthread_self(), name, sizeof name); });
    EXPECT_STREQ(name, "SystemAudioReco");
    // On its own thread it runs at once instead of waiting for itself.
    bool nested = false;
    queue.runAndWait([&] { queue.runAndWait([&] { nested = true; }); });
    EXPECT_TRUE(nested);
  }
  ASSERT_EQ(order.size(), 50U);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(std::count(threads.begin(), threads.end(), threads.front()), 50);
  EXPECT_NE(threads.front(), QThread::currentThread());
}

TEST(PoolJob, AppliesTheResultOnTheReceiversThreadOnlyWhileItLives) {
  auto receiver = std::make_unique<QObject>();
  QThread* workThread = nullptr;
  QThread* applyThread = nullptr;
  int applied = 0;
  runOnPool(receiver.get(), [&] {
    workThread = QThread::currentThread();
    return 42;
  }, [&](int value) {
    applyThread = QThread::currentThread();
    applied = value;
  });
  ASSERT_TRUE(test::waitFor([&] { return applied == 42; }));
  EXPECT_NE(workThread, QCoreApplication::instance()->thread());
  EXPECT_EQ(applyThread, QCoreApplication::instance()->thread());

  std::atomic<bool> worked{false};
  bool appliedAfterDeath = false;
  minutari::test::Gate receiverGone;
  runOnPool(receiver.get(), [&] {
    receiverGone.pass();
    worked = true;
    return 1;
  }, [&](int) { appliedAfterDeath = true; });
  receiver.reset();
  receiverGone.open();
  test::settleWork();
  EXPECT_TRUE(worked);
  EXPECT_FALSE(appliedAfterDeath);
}

}  // namespace
}  // namespace minutari::app
