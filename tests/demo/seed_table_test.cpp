// The hand-written demo content keeps the shape the library is described with.
#include "core/demo/seed.hpp"

#include "core/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace minutari::demo {
namespace {

struct Shape {
  std::size_t segments;
  std::size_t action_points;
  std::size_t done;
  int64_t days_ago;
  uint32_t hour;
  uint32_t minute;
};

// In record order, "demo-01" first.
constexpr Shape shapes[] = {
    {16, 3, 1, 7, 11, 30},  {16, 3, 1, 4, 15, 30},  {16, 3, 1, 1, 8, 30},   {16, 3, 1, 3, 10, 0},
    {15, 3, 1, 6, 13, 0},   {17, 3, 1, 9, 17, 0},   {15, 3, 1, 12, 14, 0},  {15, 4, 1, 2, 9, 15},
    {15, 3, 0, 1, 11, 0},   {17, 4, 1, 2, 16, 0},   {7, 2, 1, 14, 9, 0},    {6, 1, 0, 16, 11, 30},
    {7, 2, 0, 18, 15, 0},   {6, 2, 1, 21, 13, 30},  {6, 2, 0, 24, 10, 0},   {6, 2, 0, 27, 14, 0},
    {6, 2, 0, 29, 16, 0},   {6, 2, 1, 32, 9, 30},   {8, 3, 0, 35, 13, 0},   {6, 2, 0, 38, 17, 0},
    {5, 1, 1, 41, 10, 30},  {6, 2, 0, 44, 9, 0},    {6, 2, 0, 47, 11, 0},   {6, 1, 0, 50, 15, 30},
    {7, 2, 1, 52, 8, 30},   {8, 2, 0, 55, 13, 30},  {6, 2, 1, 58, 10, 0},   {7, 2, 1, 60, 9, 30},
    {7, 2, 0, 63, 14, 30},  {7, 2, 0, 66, 11, 0},
};

std::size_t characters(std::string_view text) { return text::decode_utf8(text).size(); }

TEST(DemoSeedTable, RecordsHaveTheirListedShape) {
  const auto records = seed_records();
  ASSERT_EQ(records.size(), std::size(shapes));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto& record = records[i];
    const auto& shape = shapes[i];
    const std::string key = (i < 9 ? "demo-0" : "demo-") + std::to_string(i + 1);
    SCOPED_TRACE(key);
    EXPECT_EQ(record.key, key);
    EXPECT_EQ(record.segments.size(), shape.segments);
    EXPECT_EQ(record.action_points.size(), shape.action_points);
    EXPECT_EQ(std::ranges::count_if(record.action_points, &SeedActionPoint::done),
              static_cast<std::ptrdiff_t>(shape.done));
    EXPECT_EQ(record.days_ago, shape.days_ago);
    EXPECT_EQ(record.hour, shape.hour);
    EXPECT_EQ(record.minute, shape.minute);
    EXPECT_TRUE(std::ranges::find(demo_folder_names, record.folder) != demo_folder_names.end()) << record.folder;
    EXPECT_EQ(record.speaker_suggestions.empty(), i != 0);

    // Apart from the first record, lines are the user's ("Me") or one of one to three others, named, and
    // action points go to one of them.
    std::set<std::string_view> speakers;
    for (const auto& segment : record.segments) speakers.insert(segment.speaker);
    if (i == 0) {
      EXPECT_EQ(speakers, (std::set<std::string_view>{"Speaker 1", "Speaker 2"}));
    } else {
      EXPECT_TRUE(speakers.contains(own_speaker_label));
      EXPECT_GE(speakers.size(), 2U);
      EXPECT_LE(speakers.size(), 4U);
      for (const auto& point : record.action_points) EXPECT_TRUE(speakers.contains(point.assignee)) << point.text;
    }

    // The first ten summaries are an opening line and bullets, the others one paragraph.
    const auto length = characters(record.summary);
    if (i < 10) {
      EXPECT_GE(length, 353U);
      EXPECT_LE(length, 612U);
      const auto blank = record.summary.find("\n\n");
      ASSERT_NE(blank, std::string_view::npos);
      EXPECT_EQ(record.summary.find('\n'), blank);
      std::size_t bullets = 0;
      for (std::size_t at = blank + 1; at != std::string_view::npos; at = record.summary.find('\n', at + 1)) {
        EXPECT_EQ(record.summary.substr(at + 1, 2), "- ");
        ++bullets;
      }
      EXPECT_GE(bullets, 2U);
      EXPECT_LE(bullets, 5U);
      EXPECT_NE(record.summary.find("**"), std::string_view::npos);
    } else {
      EXPECT_GE(length, 175U);
      EXPECT_LE(length, 244U);
      EXPECT_EQ(record.summary.find('\n'), std::string_view::npos);
    }
  }
}

TEST(DemoSeedTable, LibraryUsesFifteenTagsAndEveryFolder) {
  std::set<std::string_view> tags;
  std::set<std::string_view> folders;
  for (const auto& record : seed_records()) {
    tags.insert(record.tags.begin(), record.tags.end());
    folders.insert(record.folder);
  }
  EXPECT_EQ(tags.size(), 15U);
  EXPECT_EQ(folders.size(), demo_folder_names.size());
}

}  // namespace
}  // namespace minutari::demo
