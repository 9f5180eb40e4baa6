#include "core/audio/diarize.hpp"

#include <gtest/gtest.h>

namespace minutari::audio::diarize {
namespace {

TEST(SpeakerForEach, EachSegmentTakesTheTurnItOverlapsMost) {
  const std::vector<SpeakerSegment> turns{{0, 1000, 0}, {1000, 2000, 1}, {3000, 5000, 2}, {5000, 6000, 0}};
  const std::vector<std::pair<int64_t, int64_t>> segments{
      {2000, 3000},  // touches two turns at their edges only
      {300, 1700},   // 700 ms in each of the first two turns: the earlier wins
      {4700, 5900},  // 300 ms and 900 ms
      {1200, 1500},  // inside one turn
      {6000, 7000},  // after every turn
  };
  const std::vector<std::optional<int32_t>> expected{std::nullopt, 0, 0, 1, std::nullopt};
  EXPECT_EQ(speaker_for_each(segments, turns), expected);
}

TEST(SpeakerForEach, NoTurnsGiveNoSpeakers) {
  const std::vector<std::pair<int64_t, int64_t>> segments{{0, 1000}, {500, 800}};
  EXPECT_EQ(speaker_for_each(segments, {}), (std::vector<std::optional<int32_t>>{std::nullopt, std::nullopt}));
}

}  // namespace
}  // namespace minutari::audio::diarize
