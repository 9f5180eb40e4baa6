#include "core/audio/vad.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "core/audio/gate.hpp"
#include "core/log.hpp"
#include "tests/support/speech_fixture.hpp"
#include "tests/support/temp_dir.hpp"

namespace minutari::audio::vad {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST(Classify, GivesOneDecisionPerStartedFrameAndPadsTheLastWithZeros) {
  test::TempDir folder;
  const auto speech = test::synthesized_speech(folder.path(), "Good morning everyone, shall we begin");
  EXPECT_THAT(*classify({}), IsEmpty());
  EXPECT_EQ(classify(std::span(speech).first(321))->size(), 2u);

  // The padded frame decides exactly as if the zeros had been part of the input.
  const std::size_t cut = 40 * frame_samples + 1;
  std::vector<float> padded(speech.begin(), speech.begin() + cut);
  padded.resize(41 * frame_samples, 0.0f);
  EXPECT_EQ(*classify(std::span(speech).first(cut)), *classify(padded));

  const std::vector<float> silence(16000, 0.0f);
  EXPECT_THAT(*classify(silence), ::testing::Each(false));
  const auto decisions = classify(speech);
  ASSERT_TRUE(decisions);
  EXPECT_GT(std::count(decisions->begin(), decisions->end(), true), 20);
}

TEST(SpeechClusters, RealDetectorSplitsSpeechAtThePauses) {
  test::TempDir folder;
  const char* phrases[] = {"Let us look at the numbers first", "Then we talk about hiring",
                           "And finally the office move"};
  std::vector<float> track(16000, 0.0f);
  std::vector<std::pair<std::size_t, std::size_t>> spoken;
  for (const char* phrase : phrases) {
    const auto speech = test::synthesized_speech(folder.path(), phrase);
    spoken.emplace_back(track.size(), track.size() + speech.size());
    test::place(track, speech, track.size());
    track.resize(track.size() + 2 * 16000, 0.0f);
  }
  const auto clusters = speech_clusters(track, 200, 600);
  ASSERT_TRUE(clusters) << clusters.error().text();
  ASSERT_EQ(clusters->size(), std::size(phrases));
  for (std::size_t i = 0; i < clusters->size(); ++i) {
    // Each cluster covers its phrase (espeak's own lead-in and tail are silent) and stays inside its pauses.
    EXPECT_LE((*clusters)[i].start, spoken[i].first + 3200) << i;
    EXPECT_GE((*clusters)[i].end, spoken[i].second - 6400) << i;
    EXPECT_GT((*clusters)[i].start + 8000, spoken[i].first) << i;
    EXPECT_LT((*clusters)[i].end, spoken[i].second + 8000) << i;
  }

  const auto gated = gate_speech_only(track, 5);
  ASSERT_TRUE(gated);
  ASSERT_EQ(gated->size(), track.size());
  for (std::size_t i = 0; i < track.size(); ++i) ASSERT_TRUE((*gated)[i] == 0.0f || (*gated)[i] == track[i]);
  EXPECT_EQ((*gated)[spoken[0].second + 16000], 0.0f);
}

TEST(SpeechClusters, EmptyAndBrokenInputGiveNoClusters) {
  EXPECT_THAT(*speech_clusters({}, 200, 600), IsEmpty());
  EXPECT_THAT(*gate_speech_only({}, 5), IsEmpty());
  const std::vector<float> broken(1000, std::numeric_limits<float>::quiet_NaN());
  EXPECT_THAT(*speech_clusters(broken, 200, 600), IsEmpty());
  EXPECT_THAT(*gate_speech_only(broken, 5), ::testing::SizeIs(1000));
}

// Decisions with speech on the given frames of `frames` frames.
FrameDecisions speech_on(std::size_t frames, std::initializer_list<std::pair<std::size_t, std::size_t>> runs) {
  FrameDecisions decisions(frames, false);
  for (auto [first, end] : runs) {
    for (std::size_t k = first; k < end; ++k) decisions[k] = true;
  }
  return decisions;
}

struct ClusterCase {
  std::size_t length;
  FrameDecisions decisions;
  std::vector<Cluster> expected;
};

class ClustersFromDecisions : public ::testing::TestWithParam<ClusterCase> {};

TEST_P(ClustersFromDecisions, PadsAndMergesRuns) {
  const std::vector<float> samples(GetParam().length, 0.1f);
  EXPECT_EQ(clusters_from_decisions(samples, GetParam().decisions, 200, 600), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClustersFromDecisions,
    ::testing::Values(
        ClusterCase{64000, speech_on(200, {{50, 60}}), {{12800, 22400}}},
        // The run's own start against the padded end: frame 100 joins (32000 <= 22400 + 9600), 101 does not.
        ClusterCase{64000, speech_on(200, {{50, 60}, {100, 101}}), {{12800, 35520}}},
        ClusterCase{64000, speech_on(200, {{50, 60}, {101, 102}}), {{12800, 22400}, {29120, 35840}}},
        // Padding stops at both ends of the input; the short last frame ends at the input's length.
        ClusterCase{64100, speech_on(201, {{3, 5}, {195, 201}}), {{0, 4800}, {59200, 64100}}},
        ClusterCase{64000, speech_on(200, {}), {}}));

TEST(ClustersFromDecisions, DropsClustersMuchQuieterThanTheLoudest) {
  const auto decisions = speech_on(60, {{0, 10}, {20, 30}, {40, 50}});
  const auto with_levels = [](float a, float b, float c) {
    std::vector<float> samples(60 * frame_samples, 0.0f);
    std::fill_n(samples.begin(), 3200, a);
    std::fill_n(samples.begin() + 6400, 3200, b);
    std::fill_n(samples.begin() + 12800, 3200, c);
    return samples;
  };
  const Cluster first{0, 3200}, second{6400, 9600}, third{12800, 16000};
  // Threshold 0.12 x 0.5 = 0.06.
  EXPECT_THAT(clusters_from_decisions(with_levels(0.5f, 0.05f, 0.07f), decisions, 0, 0), ElementsAre(first, third));
  // Loudest 0.01: the floor of 0.003 holds.
  EXPECT_THAT(clusters_from_decisions(with_levels(0.01f, 0.0029f, 0.0031f), decisions, 0, 0),
              ElementsAre(first, third));
  // Digital silence everywhere: nothing to compare against, all kept.
  EXPECT_THAT(clusters_from_decisions(with_levels(0.0f, 0.0f, 0.0f), decisions, 0, 0),
              ElementsAre(first, second, third));
  // A broken cluster never counts as the loudest and is not dropped for it.
  EXPECT_THAT(clusters_from_decisions(with_levels(0.5f, std::numeric_limits<float>::quiet_NaN(), 0.01f), decisions,
                                      0, 0),
              ElementsAre(first, second));
}

TEST(GateByDecisions, KeepsSpeechFramesWidenedByThePadAndZeroesTheRest) {
  log::init_logging();
  std::vector<float> samples(100 * frame_samples + 17);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i % 1000) / 1000.0f + 0.001f;

  ::testing::internal::CaptureStdout();
  const auto gated = gate_by_decisions(samples, speech_on(101, {{20, 21}}), 5);
  EXPECT_THAT(::testing::internal::GetCapturedStdout(),
              HasSubstr("vad: kept 11.0% of samples as speech (11 of 101 frames)"));
  ASSERT_EQ(gated.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const bool kept = i >= 15 * frame_samples && i < 26 * frame_samples;
    ASSERT_EQ(gated[i], kept ? samples[i] : 0.0f) << i;
  }

  // Speech at both ends: the pad is cut at the first frame and at the short last frame.
  const auto ends = gate_by_decisions(samples, speech_on(101, {{0, 1}, {100, 101}}), 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const bool kept = i < 3 * frame_samples || i >= 98 * frame_samples;
    ASSERT_EQ(ends[i], kept ? samples[i] : 0.0f) << i;
  }
}

}  // namespace
}  // namespace minutari::audio::vad
