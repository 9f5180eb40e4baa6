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

TEST(SearchFolded, CaseAndDiacriticsFoldAsInTheFullTextIndex) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", ""},
      {"Q3 Budget", "q3 budget"},
      {"Café", "cafe"},
      {"cafe\u0301", "cafe"},  // a decomposed accent goes too
      {"JÜRGEN Åsa", "jurgen asa"},
      {"Ελληνικά", "ελληνικα"},
      {"日本語", "日本語"},
      {"Bad \xC3 byte", "bad \xEF\xBF\xBD byte"},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(db::search_folded(text), folded) << text;
}

}  // namespace
}  // namespace minutari::test
