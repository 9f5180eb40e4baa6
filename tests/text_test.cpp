// The UTF-8 check every text of the interface passes: only well-formed UTF-8 as Unicode defines it.
#include "core/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace minutari::test {
namespace {

TEST(Utf8, OnlyWellFormedSequencesPass) {
  const struct {
    std::string bytes;
    bool well_formed;
    const char* what;
  } cases[] = {
      {"", true, "empty"},
      {"plain ascii", true, "ASCII"},
      {"\x7f\xc2\x80\xdf\xbf", true, "ends of the one- and two-byte ranges"},
      {"\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf", true, "around the surrogates"},
      {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true, "first and last scalar beyond the basic plane"},
      {"\xc0\xaf", false, "overlong slash, two bytes"},
      {"\xc1\xbf", false, "overlong, two bytes"},
      {"\xe0\x80\xaf", false, "overlong slash, three bytes"},
      {"\xe0\x9f\xbf", false, "overlong U+07FF"},
      {"\xf0\x80\x80\xaf", false, "overlong slash, four bytes"},
      {"\xf0\x8f\xbf\xbf", false, "overlong U+FFFF"},
      {"\xed\xa0\x80", false, "high surrogate"},
      {"\xed\xbf\xbf", false, "low surrogate"},
      {"\xed\xa0\xbd\xed\xb8\x80", false, "surrogate pair as CESU-8"},
      {"\xf4\x90\x80\x80", false, "past U+10FFFF"},
      {"\xf8\x88\x80\x80\x80", false, "five bytes"},
      {"\x80", false, "lone continuation byte"},
      {"\xe2\x82", false, "cut short"},
      {"ok \xff", false, "byte never used"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::is_utf8(c.bytes), c.well_formed) << c.what;
    EXPECT_EQ(text::valid_utf8(c.bytes) == c.bytes, c.well_formed) << c.what;
  }
}

}  // namespace
}  // namespace minutari::test
