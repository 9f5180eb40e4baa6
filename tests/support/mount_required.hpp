#pragma once

#include <gtest/gtest.h>

namespace minutari::test {

// Whether a test may be skipped when the file system it mounts (a small disk, a read-only bind) cannot be
// mounted: only where MINUTARI_TESTS_MAY_SKIP_MOUNTS is set, on a machine that has no right to mount. Elsewhere
// (the test machines run as root) a failed mount fails the test, so that a run cannot pass without the cases
// that need one.
bool may_skip_mounts();

}  // namespace minutari::test

// Ends the test when `mount` (a SmallDisk or a ReadOnlyBind) is not mounted: a failure saying why, or a skip
// where mounts may be skipped.
#define MINUTARI_REQUIRE_MOUNT(mount)                                                                      \
  do {                                                                                                     \
    if ((mount).mounted()) break;                                                                          \
    if (!::minutari::test::may_skip_mounts())                                                              \
      GTEST_FAIL() << (mount).why() << " (MINUTARI_TESTS_MAY_SKIP_MOUNTS=1 skips where mounting is not allowed)"; \
    GTEST_SKIP() << (mount).why();                                                                         \
  } while (false)
