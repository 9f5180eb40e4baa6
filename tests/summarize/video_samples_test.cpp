#include "core/summarize/video_names.hpp"

#include "tests/support/store_fixture.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace minutari::summarize::video_names {
namespace {

using test::error_text;
using test::ok;

TEST(VideoSamples, ReadsEveryFieldAndFillsTheDefaults) {
  const auto samples = ok(parse_samples(R"([
    {"t": 12.5, "active_cx": 250, "active_cy": -1, "accent_pm": 40,
     "tiles": [{"name": "Alice Smith", "cx": 250, "cy": 900}, {"name": "Bob", "cx": -2147483648}]},
    {"t": 13, "extra": {"t": "nested keys of unknown values are not read", "tiles": [[[{}]]]}, "more": [1, {"a": 2}]}
  ])"));
  const std::vector<FrameSample> expected{
      {12.5, 250, -1, 40, {{"Alice Smith", 250, 900}, {"Bob", -2147483648, 0}}},
      {13, -1, -1, 0, {}},
  };
  EXPECT_EQ(samples, expected);
  EXPECT_EQ(ok(parse_samples("[]")).size(), 0u);
  EXPECT_EQ(ok(parse_samples(R"([{"t": 0, "accent_pm": 2147483647, "tiles": []}])"))[0].accent_pm, 2147483647);
}

TEST(VideoSamples, RefusesMalformedTexts) {
  struct Case {
    std::string json;
    std::string error;
  };
  const std::vector<Case> cases{
      {R"({"t": 1})", "expected an array of frame samples, found an object"},
      {R"("samples")", "expected an array of frame samples, found a string"},
      {R"([[]])", "expected a sample object, found an array"},
      {R"([3])", "expected a sample object, found a number"},
      {R"([{"tiles": []}])", "sample 0: missing \"t\""},
      {R"([{"t": "1"}])", "sample 0: \"t\": expected a number, found a string"},
      {R"([{"t": 1e400}])", "number overflow"},
      {R"([{"t": 1, "t": 2}])", "duplicate key \"t\""},
      {R"([{"t": 1, "x": 1, "x": 2}])", "duplicate key \"x\""},
      {R"([{"t": 1, "active_cx": 3.5}])", "sample 0: \"active_cx\": expected an integer, found a fraction"},
      {R"([{"t": 1, "active_cy": 2147483648}])", "sample 0: \"active_cy\": integer out of the 32-bit range"},
      {R"([{"t": 1, "accent_pm": -2147483649}])", "integer out of the 32-bit range"},
      {R"([{"t": 1, "accent_pm": 1e2}])", "expected an integer, found a fraction"},
      {R"([{"t": 1, "active_cx": null}])", "expected an integer, found null"},
      {R"([{"t": 1, "active_cx": [1]}])", "\"active_cx\": expected an integer, found an array"},
      {R"([{"t": 1, "tiles": {}}])", "sample 0: \"tiles\": expected an array, found an object"},
      {R"([{"t": 1, "tiles": "none"}])", "\"tiles\": expected an array, found a string"},
      {R"([{"t": 1, "tiles": [7]}])", "sample 0: expected a tile object, found a number"},
      {R"([{"t": 1, "tiles": [[]]}])", "sample 0: expected a tile object, found an array"},
      {R"([{"t": 1}, {"t": 2, "tiles": [{"cx": 5}]}])", "sample 1: tile 0: missing \"name\""},
      {R"([{"t": 1, "tiles": [{"name": "Bob"}]}])", "sample 0: tile 0: missing \"cx\""},
      {R"([{"t": 1, "tiles": [{"name": "Bob", "cx": 1, "cx": 2}]}])", "duplicate key \"cx\""},
      {R"([{"t": 1, "tiles": [{"name": "Bob", "cx": 0.5}]}])", "tile 0: \"cx\": expected an integer, found a fraction"},
      {R"([{"t": 1, "tiles": [{"name": 5, "cx": 1}]}])", "tile 0: \"name\": expected a string, found a number"},
      {R"([{"t": 1, "tiles": [{"name": {}, "cx": 1}]}])", "\"name\": expected a string, found an object"},
      {"[{\"t\": 1, \"tiles\": [{\"name\": \"Bo\xFF\", \"cx\": 1}]}]", "ill-formed UTF-8"},
      {"[{\"t\": 1, \"\xC3\": 1}]", "ill-formed UTF-8"},
      {R"([{"t": 1}] [])", "syntax error"},
      {R"([{"t": 1},])", "syntax error"},
      {"", "syntax error"},
  };
  for (const auto& c : cases) {
    const auto error = error_text(parse_samples(c.json));
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave: " << error;
  }
}

std::string frames(std::size_t count, std::string_view tiles = "") {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) {
    text += fmt::format(R"({}{{"t": {}, "tiles": [{}]}})", i ? "," : "", i, tiles);
  }
  return text + "]";
}

std::string tiles(std::size_t count, std::string_view name = "Alice") {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += fmt::format(R"({}{{"name": "{}", "cx": 1}})", i ? "," : "", name);
  return text;
}

// The quadratic steps of the attribution make the size of the text matter beyond its bytes.
TEST(VideoSamples, BoundsTheWorkATextCanAskFor) {
  EXPECT_EQ(ok(parse_samples(frames(max_samples))).size(), max_samples);
  EXPECT_EQ(error_text(parse_samples(frames(max_samples + 1))), "more than 1000 frame samples");

  const std::size_t per_frame = max_tiles / 100;
  EXPECT_EQ(ok(parse_samples(frames(100, tiles(per_frame)))).size(), 100u);
  EXPECT_EQ(error_text(parse_samples(frames(101, tiles(per_frame)))), "more than 20000 name labels");

  const std::string longest(max_tile_name_bytes, 'a');
  EXPECT_EQ(ok(parse_samples(frames(1, tiles(1, longest))))[0].tiles[0].name, longest);
  EXPECT_EQ(error_text(parse_samples(frames(1, tiles(1, longest + "a")))),
            "sample 0: tile 0: \"name\": longer than 128 bytes");

  // Multi-megabyte texts: what the limits let through is read, anything longer is refused unread.
  const std::string note(6 << 20, 'x');
  const std::string padding(max_samples_text_bytes - note.size() - 100, ' ');
  EXPECT_EQ(ok(parse_samples(R"([{"t": 1, "note": ")" + note + "\"}" + padding + "]")).size(), 1u);
  EXPECT_EQ(error_text(parse_samples(frames(1) + std::string(max_samples_text_bytes, ' '))),
            fmt::format("frame samples longer than {} bytes", max_samples_text_bytes));
}

}  // namespace
}  // namespace minutari::summarize::video_names
