#include "core/db/lower_case.hpp"

#include <gtest/gtest.h>

namespace minutari::test {
namespace {

TEST(LowerCase, FullUnicodeMapping) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"Q3 Budget @ZOOM [x]", "q3 budget @zoom [x]"},
      {"ÄRGER im Büro", "ärger im büro"},
      {"İstanbul", "i\u0307stanbul"},  // full mapping: one character becomes two
      {"ΟΔΟΣ ΣΑ", "οδος σα"},          // final sigma by context
      {"Straße", "straße"},
      {"ΑΒΓ", "αβγ"},
      {"Ｆｕｌｌ", "ｆｕｌｌ"},
      {"Bad \xC3 byte", "bad \xC3 byte"},  // ill-formed sequences pass through
  };
  for (const auto& [text, lowered] : cases) EXPECT_EQ(db::lower_case(text), lowered) << text;
}

}  // namespace
}  // namespace minutari::test
