#pragma once

#include "bridge/handles.hpp"

#include <gtest/gtest.h>

namespace minutari::test {

// Every handle a test takes from the core must be released by the end of the test.
class LiveHandlesTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(bridge::live_handle_count(), 0U) << "handles left unreleased"; }
};

}  // namespace minutari::test
