// A test whose disk cannot be mounted does not pass unseen: it fails, and is skipped only where skipping was
// asked for.
#include "tests/support/env.hpp"
#include "tests/support/mount_required.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace minutari::test {
namespace {

struct RefusedMount {
  bool mounted() const { return false; }
  std::string why() const { return "mount tmpfs: Operation not permitted"; }
};

void requireRefusedMount() { MINUTARI_REQUIRE_MOUNT(RefusedMount{}); }

TEST(MountRequired, ARefusedMountFailsTheTestUnlessSkippingWasAskedFor) {
  for (const bool maySkip : {false, true}) {
    SCOPED_TRACE(maySkip ? "may skip" : "must mount");
    const ScopedEnv skipping("MINUTARI_TESTS_MAY_SKIP_MOUNTS", maySkip ? std::optional<std::string>("1") : std::nullopt);
    ::testing::TestPartResultArray results;
    {
      const ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      requireRefusedMount();
    }
    ASSERT_EQ(results.size(), 1);
    const auto& result = results.GetTestPartResult(0);
    EXPECT_EQ(result.fatally_failed(), !maySkip);
    EXPECT_EQ(result.skipped(), maySkip);
    EXPECT_NE(std::string(result.message()).find("mount tmpfs: Operation not permitted"), std::string::npos);
  }
}

}  // namespace
}  // namespace minutari::test
