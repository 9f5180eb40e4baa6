#include "core/processors.hpp"

#include <gtest/gtest.h>
#include <sched.h>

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

}  // namespace
}  // namespace minutari
