// The core tests' entry. Each test process gets a cache folder of its own: nothing a test makes again
// lands in the user's home, and no two processes share copies of tracks that happen to bear one name.
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const minutari::test::TempDir cache_home;
  ::setenv("XDG_CACHE_HOME", cache_home.path().c_str(), 1);
  return RUN_ALL_TESTS();
}
