// Demo mode switched on through the wrappers, as the application does at launch.
#include "minutari_core.hpp"

#include "tests/bridge/live_handles.hpp"
#include "tests/support/library_home.hpp"

#include <gtest/gtest.h>

namespace minutari::test {
namespace {

class DemoModeTest : public LiveHandlesTest {
 protected:
  LibraryHome library_;
};

TEST_F(DemoModeTest, EnablingShowsTheThirtyDemoMeetings) {
  const auto enabled = ffi::demo_mode_enable();
  EXPECT_TRUE(enabled.ok());
  EXPECT_EQ(enabled.message().toString(), "");
  EXPECT_EQ(ffi::library_list_meetings(-1).len(), 30);
  const auto meeting = ffi::library_get_meeting("demo-01");
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->title().toString(), "Q3 Regolith Wheat Procurement");
}

}  // namespace
}  // namespace minutari::test
