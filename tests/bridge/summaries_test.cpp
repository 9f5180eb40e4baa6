// What the settings window asks of the summaries through the wrappers.
#include "minutari_core.hpp"

#include "tests/bridge/live_handles.hpp"

#include <gtest/gtest.h>

namespace minutari::test {
namespace {

using SummariesTest = LiveHandlesTest;

TEST_F(SummariesTest, BuiltInPromptsCrossWhole) {
  EXPECT_EQ(ffi::default_summary_prompt().len(), 1385U);
  EXPECT_EQ(ffi::default_speaker_id_prompt().len(), 2957U);
  EXPECT_EQ(ffi::default_category_prompt().len(), 879U);
}

TEST_F(SummariesTest, AServerThatDoesNotAnswerListsNoModels) {
  EXPECT_EQ(ffi::local_server_list_models("http://127.0.0.1:9/v1").len(), 0);
  EXPECT_EQ(ffi::local_server_list_models("not an address").len(), 0);
}

}  // namespace
}  // namespace minutari::test
