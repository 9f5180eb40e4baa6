#include "core/interface/bundles.hpp"

#include <gtest/gtest.h>

namespace minutari::interface {
namespace {

TEST(BundleIds, OnePerLineTrimmedWithBlankLinesDropped) {
  const struct {
    std::string_view text;
    std::vector<std::string> ids;
  } cases[] = {
      {"a\r\n  b  \n\n\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"\u3000a\u00A0\n\tb\r", {"a", "b"}},
      {"b\na\nb", {"b", "a", "b"}},
      {"a\rb", {"a\rb"}},
      {"", {}},
      {"\n \n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(meeting_ids_of(c.text), c.ids) << c.text;
}

}  // namespace
}  // namespace minutari::interface
