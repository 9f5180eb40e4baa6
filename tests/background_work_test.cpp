#include "core/background_work.hpp"

#include "tests/support/thread_priorities.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <latch>
#include <thread>

namespace minutari::background {
namespace {

using test::ThreadPriority;
using test::thread_priorities;

TEST(BackgroundWork, LoweredThreadsAndTheirChildrenRunAsBatchWorkUntilARecordingIdlesThem) {
  std::latch started(3), idled(1);
  pid_t plain = 0, lowered = 0, child = 0;
  std::jthread plain_thread([&] {
    plain = gettid();
    started.count_down();
    idled.wait();
  });
  std::jthread lowered_thread([&] {
    EXPECT_TRUE(lower_calling_thread(Priority::batch));
    lowered = gettid();
    std::jthread child_thread([&] {
      child = gettid();
      started.count_down();
      idled.wait();
    });
    started.count_down();
    idled.wait();
  });
  started.wait();

  const ThreadPriority ordinary = thread_priorities().at(gettid());
  const ThreadPriority batch = test::batch_work();
  auto before = thread_priorities();
  EXPECT_EQ(before.at(lowered), batch);
  EXPECT_EQ(before.at(child), batch);
  EXPECT_EQ(before.at(plain), ordinary);

  idle_batch_threads();
  auto after = thread_priorities();
  EXPECT_EQ(after.at(lowered).policy, SCHED_IDLE);
  EXPECT_EQ(after.at(child).policy, SCHED_IDLE);
  EXPECT_EQ(after.at(plain), ordinary);
  EXPECT_EQ(after.at(gettid()), ordinary);
  idled.count_down();
}

TEST(BackgroundWork, AThreadCanBeLoweredStraightToIdle) {
  std::jthread([] {
    ASSERT_TRUE(lower_calling_thread(Priority::idle));
    EXPECT_EQ(sched_getscheduler(0), SCHED_IDLE);
  });
}

}  // namespace
}  // namespace minutari::background
