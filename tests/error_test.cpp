#include "core/error.hpp"

#include <gtest/gtest.h>

namespace minutari {
namespace {

Result<int> open_database(bool ok) {
  if (!ok) return fail("unable to open database file");
  return 7;
}

Result<int> open_store(bool ok) {
  MINUTARI_TRY_CTX(handle, open_database(ok), "open sqlite at /x");
  return handle + 1;
}

TEST(Error, ContextsJoinOutermostFirst) {
  auto result = in_context(open_store(false), "load meetings");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "load meetings: open sqlite at /x: unable to open database file");
  EXPECT_EQ(result.error().root(), "unable to open database file");
  EXPECT_EQ(result.error().chain().size(), 3u);
}

TEST(Error, SuccessPassesThroughUnchanged) {
  EXPECT_EQ(open_store(true), 8);
  EXPECT_EQ(in_context(open_database(true), "unused"), 7);
  EXPECT_EQ(in_context(open_database(false), "read").error().text(), "read: unable to open database file");
}

}  // namespace
}  // namespace minutari
