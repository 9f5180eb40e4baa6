// The pure steps of the speaker separation, on synthetic windows and embeddings.
#include "core/audio/diarize2.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace minutari::audio::diarize2 {
namespace {

TEST(MakeWindows, ClusterLengthsGiveTheirWindows) {
  struct Case {
    std::size_t length;
    std::vector<Window> windows;  // relative to the cluster's start
  };
  const std::vector<Case> cases{
      {5000, {}},
      {6400, {{0, 6400}}},
      {20000, {{0, 20000}}},
      {32000, {{0, 32000}, {0, 32000}}},
      {40000, {{0, 32000}, {8000, 40000}}},
      {48000, {{0, 32000}, {16000, 48000}, {16000, 48000}}},
  };
  const std::size_t start = 7000;
  for (const auto& c : cases) {
    const std::vector<vad::Cluster> clusters{{start, start + c.length}};
    std::vector<Window> expected;
    for (const auto& w : c.windows) expected.push_back({start + w.start, start + w.end});
    EXPECT_EQ(make_windows(clusters, DiarizeParams{}, 1'000'000), expected) << c.length;
  }
}

TEST(MakeWindows, ClustersAreCutAtTheTrackEndAndTakenInOrder) {
  const std::vector<vad::Cluster> clusters{{0, 10000}, {50000, 50000}, {60000, 120000}};
  const std::vector<Window> expected{{0, 10000}, {60000, 92000}, {68000, 100000}};
  EXPECT_EQ(make_windows(clusters, DiarizeParams{}, 100000), expected);
}

Embedding unit(std::vector<float> values) {
  scale_to_unit_length(values);
  return values;
}

TEST(Cluster, FewEmbeddingsNeedNoMerging) {
  EXPECT_TRUE(cluster({}, 0.55f).empty());
  const std::vector<Embedding> one{unit({1, 2, 3})};
  EXPECT_EQ(cluster(one, 0.55f), std::vector<int32_t>{0});
}

TEST(Cluster, WellSeparatedGroupsGetOneLabelEachInOrderOfFirstWindow) {
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  const std::vector<int> group_of_window{2, 0, 0, 1, 2, 1, 0, 2, 2, 1, 0, 1};
  std::vector<Embedding> embeddings;
  for (int group : group_of_window) {
    Embedding e(32);
    for (float& x : e) x = noise(random);
    e[static_cast<std::size_t>(group)] += 1.0f;
    embeddings.push_back(unit(e));
  }
  EXPECT_EQ(cluster(embeddings, 0.55f), (std::vector<int32_t>{0, 1, 1, 2, 0, 2, 1, 0, 0, 2, 1, 2}));
}

// 0.45f and 0.55f add up to exactly 1, so a pair at cosine 0.45f lies exactly at the threshold.
TEST(Cluster, PairsAtTheThresholdMergeAndPairsJustAboveDoNot) {
  const float at = 0.45f;
  const float above = std::nextafter(at, 0.0f);
  for (const auto& [cosine, labels] : {std::pair{at, std::vector<int32_t>{0, 0}}, {above, {0, 1}}}) {
    const std::vector<Embedding> pair{{1.0f, 0.0f}, {cosine, std::sqrt(1.0f - cosine * cosine)}};
    EXPECT_EQ(cluster(pair, 0.55f), labels) << cosine;
  }
}

// Average linkage the slow way: merge the two groups whose members are nearest on average, again and again.
std::vector<Merge> brute_force_linkage(const std::vector<Embedding>& embeddings) {
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < embeddings.size(); ++i) groups.push_back({i});
  std::vector<Merge> merges;
  while (groups.size() > 1) {
    std::size_t best_a = 0, best_b = 1;
    double best = INFINITY;
    for (std::size_t a = 0; a < groups.size(); ++a) {
      for (std::size_t b = a + 1; b < groups.size(); ++b) {
        double sum = 0.0;
        for (std::size_t i : groups[a]) {
          for (std::size_t j : groups[b]) sum += distance(embeddings[i], embeddings[j]);
        }
        const double mean = sum / static_cast<double>(groups[a].size() * groups[b].size());
        if (mean < best) {
          best = mean;
          best_a = a;
          best_b = b;
        }
      }
    }
    const std::size_t low_a = groups[best_a].front(), low_b = groups[best_b].front();
    merges.push_back({std::min(low_a, low_b), std::max(low_a, low_b), best});
    groups[best_a].insert(groups[best_a].end(), groups[best_b].begin(), groups[best_b].end());
    std::ranges::sort(groups[best_a]);
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(best_b));
  }
  return merges;
}

TEST(AverageLinkage, MergesMatchTheBruteForceInOrder) {
  std::mt19937 random(42);
  std::normal_distribution<float> normal;
  std::vector<Embedding> embeddings;
  for (int i = 0; i < 200; ++i) {
    Embedding e(12);
    for (float& x : e) x = normal(random);
    embeddings.push_back(unit(e));
  }
  const auto merges = average_linkage(embeddings);
  const auto expected = brute_force_linkage(embeddings);
  ASSERT_EQ(merges.size(), expected.size());
  for (std::size_t k = 0; k < merges.size(); ++k) {
    EXPECT_EQ(merges[k].first, expected[k].first) << k;
    EXPECT_EQ(merges[k].second, expected[k].second) << k;
    EXPECT_NEAR(merges[k].distance, expected[k].distance, 1e-9) << k;
  }
}

TEST(WindowsToTurns, RunsJoinAndOverlapsAreCut) {
  struct Case {
    const char* name;
    std::vector<Window> windows;
    std::vector<int32_t> labels;
    std::vector<SpeakerSegment> turns;
  };
  const std::vector<Case> cases{
      {"single window", {{16000, 48000}}, {0}, {{1000, 3000, 0}}},
      {"same speaker joined, next speaker cuts it back",
       {{0, 32000}, {16000, 48000}, {40000, 72000}},
       {0, 0, 1},
       {{0, 2500, 0}, {2500, 4500, 1}}},
      {"a turn cut to nothing is dropped",
       {{0, 32000}, {16000, 48000}, {16000, 48000}},
       {0, 1, 0},
       {{0, 1000, 0}, {1000, 3000, 0}}},
      {"a gap keeps turns of one speaker apart", {{0, 16000}, {32000, 48000}}, {0, 0}, {{0, 1000, 0}, {2000, 3000, 0}}},
      {"extra windows without labels are ignored", {{0, 16000}, {32000, 48000}}, {1}, {{0, 1000, 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(windows_to_turns(c.windows, c.labels), c.turns) << c.name;
}

// Embeddings for labels 0, 1, 2 pointing along the first three axes, with label 2 tilted towards `toward`.
std::vector<Embedding> label_embeddings(const std::vector<int32_t>& labels, std::vector<float> third) {
  std::vector<Embedding> embeddings;
  for (int32_t label : labels) {
    if (label == 2) {
      embeddings.push_back(unit(third));
    } else {
      Embedding e(3, 0.0f);
      e[static_cast<std::size_t>(label)] = 1.0f;
      embeddings.push_back(e);
    }
  }
  return embeddings;
}

TEST(MergeMinorClusters, MinorSpeakersJoinTheNearestMajorOne) {
  struct Case {
    const char* name;
    std::vector<SpeakerSegment> turns;
    std::vector<int32_t> labels;
    std::vector<float> third;
    std::vector<SpeakerSegment> expected;
  };
  const std::vector<Case> cases{
      {"10 s and 4 s: all one speaker, touching turns joined",
       {{0, 5000, 0}, {5000, 9000, 1}, {9000, 14000, 0}},
       {0, 1, 0},
       {0, 0, 1},
       {{0, 14000, 0}}},
      {"8, 7 and 2 s: the third joins the nearer centroid",
       {{0, 8000, 1}, {8000, 15000, 0}, {15000, 17000, 2}},
       {1, 0, 2},
       {0.2f, 1.0f, 0.0f},
       {{0, 8000, 0}, {8000, 15000, 1}, {15000, 17000, 0}}},
      {"8, 7 and 2 s: a tie goes to the lower label",
       {{0, 8000, 0}, {8000, 15000, 1}, {15000, 17000, 2}},
       {0, 1, 2},
       {1.0f, 1.0f, 0.0f},
       {{0, 8000, 0}, {8000, 15000, 1}, {15000, 17000, 0}}},
      {"3 s and 2 s with no major speaker stay apart, renumbered",
       {{0, 2000, 1}, {2000, 5000, 0}},
       {1, 0},
       {0, 0, 1},
       {{0, 2000, 0}, {2000, 5000, 1}}},
  };
  for (const auto& c : cases) {
    auto turns = c.turns;
    merge_minor_clusters(turns, label_embeddings(c.labels, c.third), c.labels, 6000);
    EXPECT_EQ(turns, c.expected) << c.name;
  }
  std::vector<SpeakerSegment> none;
  merge_minor_clusters(none, {}, {}, 6000);
  EXPECT_TRUE(none.empty());
}

TEST(RenumberDense, SpeakersAreNumberedByFirstAppearance) {
  std::vector<SpeakerSegment> turns{{0, 1, 5}, {1, 2, 2}, {2, 3, 5}, {3, 4, 0}};
  renumber_dense(turns);
  EXPECT_EQ(turns, (std::vector<SpeakerSegment>{{0, 1, 0}, {1, 2, 1}, {2, 3, 0}, {3, 4, 2}}));
}

}  // namespace
}  // namespace minutari::audio::diarize2
