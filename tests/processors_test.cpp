#include "core/processors.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <latch>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace minutari {
namespace {

TEST(ThreadBudget, CountsTheProcessorsThisProcessMayUseAtMostEight) {
  const unsigned budget = thread_budget();
  EXPECT_GE(budget, 1u);
  EXPECT_LE(budget, 8u);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(0, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
  EXPECT_EQ(usable_processors(), 1u);
  EXPECT_EQ(thread_budget(), 1u);
}

TEST(FreeProcessors, TasksBusyOnEveryProcessorLeaveOne) {
  const auto usable = usable_processors();
  ASSERT_TRUE(usable);
  EXPECT_LE(free_processors(), usable);
  const auto online = static_cast<std::ptrdiff_t>(sysconf(_SC_NPROCESSORS_ONLN));
  std::atomic<bool> stop{false};
  std::latch spinning(online);
  std::vector<std::jthread> loops;
  for (std::ptrdiff_t i = 0; i < online; ++i) {
    loops.emplace_back([&] {
      spinning.count_down();
      while (!stop.load(std::memory_order_relaxed)) {
      }
    });
  }
  spinning.wait();
  // Runnable whether or not the scheduler has a processor for them at this moment.
  EXPECT_EQ(free_processors(), 1u);
  EXPECT_EQ(thread_budget(), 1u);
  stop = true;
}

TEST(RunOnThreads, RunsEveryTaskOnceWithEveryThreadTakingPart) {
  struct Case {
    std::size_t tasks;
    unsigned threads;
  };
  for (const Case c : {Case{0, 3}, Case{2, 5}, Case{7, 1}, Case{25, 4}}) {
    SCOPED_TRACE(testing::Message() << c.tasks << " tasks on " << c.threads << " threads");
    std::vector<std::atomic<int>> runs(c.tasks);
    std::mutex lock;
    std::set<std::thread::id> threads;
    // The first tasks hold their threads until each of them has started, so that all the threads take part.
    const std::size_t held = std::min<std::size_t>(c.tasks, c.threads);
    std::latch all_started(static_cast<std::ptrdiff_t>(held));
    run_on_threads(c.tasks, c.threads, [&](std::size_t index) {
      ++runs[index];
      {
        const std::scoped_lock guard(lock);
        threads.insert(std::this_thread::get_id());
      }
      if (index < held) all_started.arrive_and_wait();
    });
    for (std::size_t index = 0; index < c.tasks; ++index) EXPECT_EQ(runs[index], 1) << "task " << index;
    EXPECT_EQ(threads.size(), held);
  }
}

}  // namespace
}  // namespace minutari
