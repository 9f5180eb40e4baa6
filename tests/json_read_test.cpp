#include "core/json_read.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace minutari::test {
namespace {

using json = nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonRead, CapsNesting) {
  EXPECT_TRUE(json_read::parse(nested(json_read::max_depth)));
  const auto deep = json_read::parse(nested(json_read::max_depth + 1));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().text(), "JSON nested deeper than 128 levels");
  // Far deeper than any stack would take, unclosed.
  EXPECT_FALSE(json_read::parse(std::string(1'000'000, '{')));
  const auto broken = json_read::parse("{\"a\": }");
  ASSERT_FALSE(broken);
  EXPECT_THAT(broken.error().text(), StartsWith("[json.exception.parse_error"));
}

TEST(JsonRead, NotesRepeatedKeysWhereTheyAre) {
  auto document = json_read::parse_document(R"({"a": 1, "b": [{"c": 1, "c": {"x": 0}}, {"c": 3}], "a": 2, "a/~": 0, "a/~": 1})");
  ASSERT_TRUE(document) << document.error().text();
  EXPECT_EQ(document->value["a"], 2);
  EXPECT_EQ(document->value["b"][0]["c"], json({{"x", 0}}));
  EXPECT_THAT(document->repeated_keys,
              ElementsAre(json::json_pointer("/b/0/c"), json::json_pointer("/a"), json::json_pointer("/a~1~0")));
  EXPECT_TRUE(document->repeats(json::json_pointer("/b/0/c")));
  EXPECT_FALSE(document->repeats(json::json_pointer("/b/1/c")));
  EXPECT_THAT(json_read::parse_document(R"({"a": {"a": 1}})")->repeated_keys, IsEmpty());
}

TEST(JsonRead, ReadsLoneSurrogatesAndHugeNumbersLeniently) {
  const auto value = json_read::parse(
      R"({"lone": "a\ud800b\udc00\ud800", "pair": "\ud83d\ude00", "escaped": "\\ud800 \"-1e999\"", "big": [1e999, -1E+400, 1e-400, 18446744073709551616]})");
  ASSERT_TRUE(value) << value.error().text();
  EXPECT_EQ((*value)["lone"], "a\uFFFDb\uFFFD\uFFFD");
  EXPECT_EQ((*value)["pair"], "😀");
  // Escapes and numbers inside strings stay as they are.
  EXPECT_EQ((*value)["escaped"], "\\ud800 \"-1e999\"");
  const auto max = std::numeric_limits<double>::max();
  EXPECT_EQ((*value)["big"], json({max, -max, 0.0, 18446744073709551616.0}));
}

}  // namespace
}  // namespace minutari::test
