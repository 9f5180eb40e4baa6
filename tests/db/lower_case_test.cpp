#include "core/db/lower_case.hpp"

#include <gtest/gtest.h>

#include <tuple>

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

// What the meeting search finds, marked between brackets in the text as written.
TEST(FoldedOccurrences, MarkTheWrittenCharactersOfEveryOccurrence) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases{
      {"Spare Parts — Tractor Gearbox Order", "art", "Spare P[art]s — Tractor Gearbox Order"},
      {"Meeting about meetings", "meet", "[Meet]ing about [meet]ings"},
      {"singing", "ing", "s[ing][ing]"},
      {"Café CAFE cafe\u0301s", "cafe", "[Café] [CAFE] [cafe\u0301]s"},
      {"JÜRGEN and Jürgen", "urg", "J[ÜRG]EN and J[ürg]en"},
      {"İstanbul", "i", "[İ]stanbul"},
      {"ΟΔΟΣ", "ς", "ΟΔΟ[Σ]"},
      {"aaa", "aa", "[aa]a"},
      {"Bad \xC3 byte", "\xEF\xBF\xBD", "Bad [\xC3] byte"},
      {"nothing", "art", "nothing"},
  };
  for (const auto& [text, query, expected] : cases) {
    std::string shown;
    int64_t at = 0;
    for (const auto& [start, end] : db::folded_occurrences(text, query)) {
      shown += text.substr(at, start - at) + "[" + text.substr(start, end - start) + "]";
      at = end;
    }
    EXPECT_EQ(shown + text.substr(at), expected) << text << " / " << query;
    EXPECT_EQ(db::search_folded(text).find(query) != std::string::npos, at > 0) << text << " / " << query;
  }
}

}  // namespace
}  // namespace minutari::test
