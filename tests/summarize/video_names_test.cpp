#include "core/summarize/video_names.hpp"

#include <gtest/gtest.h>

#include <climits>

namespace minutari::summarize::video_names {
namespace {

TEST(VideoNames, SimilarReadings) {
  struct Case {
    std::string_view a, b;
    bool similar;
  };
  const Case cases[] = {
      {"Alice Smith", "alice smith", true},
      {"Ann", "Anna Berg", true},       // prefix, however short
      {"Anna", "Anne", false},          // below five characters only a prefix counts
      {"Alexa", "Alexi", true},         // 4 of 5 in common, 3 needed
      {"Jonathan", "Jonatan", true},    // 5 of 7, 4 needed
      {"Jonathan", "Jonas Berg", false},  // 4 of 8, 5 needed
      {"ÄRGER MAX", "ärger max", true},   // full Unicode lower-casing
      {"Bob", "Rob", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(similar(c.a, c.b), c.similar) << c.a << " / " << c.b;
    EXPECT_EQ(similar(c.b, c.a), c.similar) << c.b << " / " << c.a;
  }
}

TEST(VideoNames, UpperMedian) {
  EXPECT_EQ(median(std::vector<int32_t>{}), 0);
  EXPECT_EQ(median(std::vector<int32_t>{5}), 5);
  EXPECT_EQ(median(std::vector<int32_t>{3, 1, 2}), 2);
  EXPECT_EQ(median(std::vector<int32_t>{4, 1, 3, 2}), 3);
  EXPECT_EQ(median(std::vector<int32_t>{INT32_MAX, INT32_MIN}), INT32_MAX);
}

TEST(VideoNames, PlausiblePersonNames) {
  struct Case {
    std::string_view text;
    bool plausible;
  };
  const Case cases[] = {
      {"Alice Smith", true},
      {"\u00A0Bob\u3000", true},  // Unicode white space trimmed, three characters left
      {"李小龙", true},
      {"Zoë van Dijk", true},
      {"Al", false},
      {"  Jo  ", false},
      {"Anne-Marie", false},
      {"User 2", false},
      {"Ann Bea Cid Dee", false},  // four words
      {"Stop sharing", false},
      {"Alice MUTE", false},       // control words in any case
      {"Gallery View", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plausible_person_name(c.text), c.plausible) << c.text;
}

// The spans of one diarised speaker, "Speaker 1", covering every frame time used below.
const std::vector<DiarSeg> one_speaker{{"Speaker 1", 0, 1000}};

FrameSample frame(std::vector<Tile> tiles, int32_t active_cx = -1, int32_t active_cy = -1, double t = 1) {
  return FrameSample{t, active_cx, active_cy, 0, std::move(tiles)};
}

std::vector<FrameSample> copies(const FrameSample& sample, std::size_t count) {
  return std::vector<FrameSample>(count, sample);
}

TEST(VideoNames, RosterOfNamesSeenOftenInOnePlace) {
  const Tile alice{"Alice Smith", 250, 900};
  auto samples = copies(frame({alice}), 10);
  EXPECT_EQ(attribute(samples, one_speaker).roster, (std::vector<RosterEntry>{{"Alice Smith", 10}}));

  // The floor is a tenth of the frames, at least 3.
  auto few = copies(frame({}), 7);
  for (int i = 0; i < 3; ++i) few.push_back(frame({alice}));
  EXPECT_EQ(attribute(few, one_speaker).roster.size(), 1u);
  auto forty = copies(frame({}), 37);
  for (int i = 0; i < 3; ++i) forty.push_back(frame({alice}));
  EXPECT_TRUE(attribute(forty, one_speaker).roster.empty());
  forty.push_back(frame({alice}));
  EXPECT_EQ(attribute(forty, one_speaker).roster, (std::vector<RosterEntry>{{"Alice Smith", 4}}));

  EXPECT_TRUE(attribute(samples, {}).roster.empty());
  EXPECT_TRUE(attribute({}, one_speaker).roster.empty());
}

TEST(VideoNames, RosterNeedsSixTenthsOfTheSightingsNearTheUsualPlace) {
  auto sightings = [](int near, int far) {
    std::vector<FrameSample> samples;
    for (int i = 0; i < near; ++i) samples.push_back(frame({{"Alice Smith", 250 + i, 900 - i}}));
    for (int i = 0; i < far; ++i) samples.push_back(frame({{"Alice Smith", 800, 100}}));
    return attribute(samples, one_speaker).roster;
  };
  EXPECT_EQ(sightings(6, 4), (std::vector<RosterEntry>{{"Alice Smith", 6}}));
  EXPECT_TRUE(sightings(5, 5).empty());

  // 60 per-mille from the median on either axis still counts, 61 does not.
  std::vector<FrameSample> spread = copies(frame({{"Bob Jones", 500, 500}}), 3);
  spread.push_back(frame({{"Bob Jones", 560, 440}}));
  spread.push_back(frame({{"Bob Jones", 439, 500}}));
  EXPECT_EQ(attribute(spread, one_speaker).roster, (std::vector<RosterEntry>{{"Bob Jones", 4}}));
}

TEST(VideoNames, ReadingsOfOneNameFormOneGroup) {
  std::vector<FrameSample> samples;
  for (int i = 0; i < 3; ++i) samples.push_back(frame({{"Alice Smith", 250, 900}}));
  for (int i = 0; i < 3; ++i) samples.push_back(frame({{"Alice Smith  ab", 250, 900}}));  // icon read as letters
  for (int i = 0; i < 4; ++i) samples.push_back(frame({{"Alice Smith PM", 250, 900}}));
  EXPECT_EQ(attribute(samples, one_speaker).roster, (std::vector<RosterEntry>{{"Alice Smith", 10}}));

  // Equal sightings: the longer reading names the group.
  std::vector<FrameSample> tied;
  for (int i = 0; i < 3; ++i) tied.push_back(frame({{"Alexandra Berg", 250, 900}, {"Alexandr", 250, 900}}));
  EXPECT_EQ(attribute(tied, one_speaker).roster, (std::vector<RosterEntry>{{"Alexandra Berg", 6}}));
}

TEST(VideoNames, ImplausibleLabelsNeverEnterTheRoster) {
  const auto samples = copies(frame({{"User 2", 100, 100},
                                     {"Anne-Marie", 200, 100},
                                     {"Jo", 300, 100},
                                     {"Ann Bea Cid Dee", 400, 100},
                                     {"Stop sharing", 500, 100},
                                     {"Carol Diaz", 600, 100},
                                     {"Dan Eve", 700, 100}}),
                              5);
  auto more = samples;
  more.push_back(frame({{"Carol Diaz", 600, 100}}));
  EXPECT_EQ(attribute(more, one_speaker).roster, (std::vector<RosterEntry>{{"Carol Diaz", 6}, {"Dan Eve", 5}}));
}

// Three frames alike, each inside "Speaker 1": the name the highlight picks is attributed only when each of
// them casts its vote.
std::string attributed_name(const FrameSample& sample) {
  const auto result = attribute(copies(sample, 3), one_speaker);
  return result.attributions.empty() ? "" : result.attributions[0].name;
}

TEST(VideoNames, HighlightVotesForTheNearestLabelWithinTheCatchRadius) {
  const std::vector<Tile> pair{{"Alice Smith", 400, 500}, {"Bob Jones", 500, 500}};  // radius 100 / 2
  EXPECT_EQ(attributed_name(frame(pair, 350, 500)), "Alice Smith");
  EXPECT_EQ(attributed_name(frame(pair, 349, 500)), "");
  EXPECT_EQ(attributed_name(frame(pair, 480, 500)), "Bob Jones");
  EXPECT_EQ(attributed_name(frame(pair, 450, 500)), "Alice Smith");  // a tie goes to the first tile

  const std::vector<Tile> lone{{"Alice Smith", 500, 500}};
  EXPECT_EQ(attributed_name(frame(lone, 500, 575)), "Alice Smith");
  EXPECT_EQ(attributed_name(frame(lone, 500, 576)), "");

  // Close labels still get a radius of 40.
  const std::vector<Tile> close{{"Alice Smith", 400, 500}, {"Bob Jones", 420, 500}};
  EXPECT_EQ(attributed_name(frame(close, 360, 500)), "Alice Smith");
  EXPECT_EQ(attributed_name(frame(close, 359, 500)), "");

  // Without a vertical position only horizontal distances count, between the labels too.
  const std::vector<Tile> stacked{{"Alice Smith", 400, 100}, {"Bob Jones", 500, 900}};
  EXPECT_EQ(attributed_name(frame(stacked, 440, -1)), "Alice Smith");
  EXPECT_EQ(attributed_name(frame(stacked, 440, 900)), "Bob Jones");

  // Positions far outside the frame neither wrap around nor stall the radius.
  const std::vector<Tile> far_apart{{"Alice Smith", INT32_MIN, INT32_MIN}, {"Bob Jones", INT32_MAX, INT32_MAX}};
  EXPECT_EQ(attributed_name(frame(far_apart, INT32_MAX, INT32_MAX)), "Bob Jones");
  EXPECT_EQ(attributed_name(frame(far_apart, 0, 0)), "");

  // The label as read is compared with the roster, by similarity.
  const std::vector<Tile> misread{{"Alice Smith", 400, 500}, {"Alice Smith ab", 400, 500}, {"Bob Jones", 500, 500}};
  EXPECT_EQ(attribute(copies(frame(misread, 400, 500), 3), one_speaker).attributions[0].name, "Alice Smith");
}

TEST(VideoNames, FramesWithoutAUsableHighlightCastNoVote) {
  const std::vector<Tile> pair{{"Alice Smith", 400, 500}, {"Bob Jones", 500, 500}};
  auto accent = [&](int32_t accent_pm) {
    auto sample = frame(pair, 400, 500);
    sample.accent_pm = accent_pm;
    return attributed_name(sample);
  };
  EXPECT_EQ(accent(80), "Alice Smith");
  EXPECT_EQ(accent(81), "");
  EXPECT_EQ(attributed_name(frame(pair, -1, 500)), "");

  // A highlight with no label at all, and a label that is not in the roster.
  auto samples = copies(frame(pair), 3);
  samples.push_back(frame({}, 400, 500));
  for (int i = 0; i < 3; ++i) samples.push_back(frame({{"Share screen", 400, 500}}, 400, 500));
  EXPECT_TRUE(attribute(samples, one_speaker).attributions.empty());
}

TEST(VideoNames, VotesGoToTheShortestSpanAroundTheFrame) {
  const std::vector<DiarSeg> spans{{"Speaker 1", 0, 100}, {"Speaker 2", 5, 15}, {"Speaker 3", 10, 20}};
  auto speaker_at = [&](double t) {
    const auto result = attribute(copies(frame({{"Alice Smith", 500, 500}}, 500, 500, t), 3), spans);
    return result.attributions.empty() ? "" : result.attributions[0].speaker;
  };
  EXPECT_EQ(speaker_at(2), "Speaker 1");
  EXPECT_EQ(speaker_at(5), "Speaker 2");   // both ends belong to a span
  EXPECT_EQ(speaker_at(12), "Speaker 2");  // equally short: the first
  EXPECT_EQ(speaker_at(20), "Speaker 3");
  EXPECT_EQ(speaker_at(100.5), "");
}

TEST(VideoNames, AttributionNeedsAClearLead) {
  struct Case {
    int alice, bob;
    std::optional<Attribution> expected;
  };
  const Case cases[] = {
      {3, 1, Attribution{"Speaker 1", "Alice Smith", 0.75, 3}},
      {4, 1, Attribution{"Speaker 1", "Alice Smith", 0.8, 4}},
      {3, 0, Attribution{"Speaker 1", "Alice Smith", 1.0, 3}},
      {1, 4, Attribution{"Speaker 1", "Bob Jones", 0.8, 4}},  // ranked by votes, not by first vote
      {3, 2, std::nullopt},  // lead of 1
      {2, 0, std::nullopt},  // too few votes
      {6, 4, Attribution{"Speaker 1", "Alice Smith", 0.6, 6}},
      {7, 5, std::nullopt},  // lead of 2 but a share below 0.6
  };
  const std::vector<Tile> pair{{"Alice Smith", 400, 500}, {"Bob Jones", 500, 500}};
  for (const auto& c : cases) {
    std::vector<FrameSample> samples;
    for (int i = 0; i < c.bob; ++i) samples.push_back(frame(pair, 500, 500));
    for (int i = 0; i < c.alice; ++i) samples.push_back(frame(pair, 400, 500));
    while (samples.size() < 3) samples.push_back(frame(pair));
    const auto attributions = attribute(samples, one_speaker).attributions;
    if (c.expected) {
      EXPECT_EQ(attributions, std::vector<Attribution>{*c.expected}) << c.alice << ":" << c.bob;
    } else {
      EXPECT_TRUE(attributions.empty()) << c.alice << ":" << c.bob;
    }
  }
}

TEST(VideoNames, AttributionsByVotesMostFirst) {
  const std::vector<Tile> pair{{"Alice Smith", 400, 500}, {"Bob Jones", 500, 500}};
  const std::vector<DiarSeg> spans{{"Speaker 1", 0, 9}, {"Speaker 2", 10, 20}};
  std::vector<FrameSample> samples;
  for (int i = 0; i < 3; ++i) samples.push_back(frame(pair, 500, 500, 1));
  for (int i = 0; i < 5; ++i) samples.push_back(frame(pair, 400, 500, 15));
  const auto attributions = attribute(samples, spans).attributions;
  ASSERT_EQ(attributions.size(), 2u);
  EXPECT_EQ(attributions[0], (Attribution{"Speaker 2", "Alice Smith", 1.0, 5}));
  EXPECT_EQ(attributions[1], (Attribution{"Speaker 1", "Bob Jones", 1.0, 3}));
}

}  // namespace
}  // namespace minutari::summarize::video_names
