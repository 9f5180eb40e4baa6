#include "core/transcribe/compact_speech.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/speech_fixture.hpp"
#include "tests/support/temp_dir.hpp"

namespace minutari::transcribe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<float> ramp(std::size_t length) {
  std::vector<float> samples(length);
  for (std::size_t i = 0; i < length; ++i) samples[i] = static_cast<float>(i % 977) / 1000.0f;
  return samples;
}

TEST(CompactClusters, JoinsClustersWithTwoHundredMillisecondsOfSilence) {
  const auto gated = ramp(100000);
  const auto compacted = compact_clusters(gated, std::vector<audio::vad::Cluster>{{16000, 32000}, {80000, 96000}});
  EXPECT_THAT(compacted.spans, ElementsAre(KeptSpan{0, 16000, 16000}, KeptSpan{19200, 80000, 16000}));
  ASSERT_EQ(compacted.audio.size(), 38400u);
  for (std::size_t i = 0; i < 16000; ++i) {
    ASSERT_EQ(compacted.audio[i], gated[16000 + i]);
    ASSERT_EQ(compacted.audio[19200 + i], gated[80000 + i]);
  }
  for (std::size_t i = 16000; i < 19200; ++i) ASSERT_EQ(compacted.audio[i], 0.0f);
  for (std::size_t i = 35200; i < 38400; ++i) ASSERT_EQ(compacted.audio[i], 0.0f);
}

TEST(CompactClusters, FailedClusteringKeepsTheWholeTrackAsOneSpan) {
  const auto gated = ramp(5000);
  const Result<std::vector<audio::vad::Cluster>> failed = std::unexpected(Error("vad error: ()"));
  const auto compacted = compact_clusters(gated, failed);
  EXPECT_THAT(compacted.spans, ElementsAre(KeptSpan{0, 0, 5000}));
  EXPECT_EQ(compacted.audio.size(), 5000u + compact_gap_samples);
  EXPECT_TRUE(std::equal(gated.begin(), gated.end(), compacted.audio.begin()));

  const auto nothing = compact_clusters({}, failed);
  EXPECT_THAT(nothing.spans, IsEmpty());
  EXPECT_THAT(nothing.audio, IsEmpty());
}

TEST(CompactSpeech, SilenceGivesNothingAndSpeechIsKept) {
  const auto silent = compact_speech(std::vector<float>(48000, 0.0f));
  EXPECT_THAT(silent.audio, IsEmpty());
  EXPECT_THAT(silent.spans, IsEmpty());
  EXPECT_THAT(compact_speech({}).spans, IsEmpty());

  test::TempDir folder;
  std::vector<float> track(3 * 16000, 0.0f);
  test::place(track, test::synthesized_speech(folder.path(), "Can you hear me now"), track.size());
  track.resize(track.size() + 3 * 16000, 0.0f);
  const auto compacted = compact_speech(track);
  ASSERT_EQ(compacted.spans.size(), 1u);
  EXPECT_GE(compacted.spans[0].orig_start, 2 * 16000u);
  EXPECT_LT(compacted.audio.size(), track.size() / 2);
}

TEST(RemapMs, MapsCompactedTimesBackOntoTheTrack) {
  const std::vector<KeptSpan> spans = {{0, 16000, 16000}, {19200, 80000, 16000}};
  const struct {
    int64_t compact_ms;
    uint64_t track_ms;
  } table[] = {
      {500, 1500},   // inside the first span
      {1000, 2000},  // in the silence after the first span: its end
      {1199, 2000},  //
      {1200, 5000},  // the second span's first sample
      {1300, 5100},  //
      {3000, 6000},  // past the end: the last span's end
      {-20, 1000},   // negative reads as 0, inside the first span
      {std::numeric_limits<int64_t>::max(), 6000},
  };
  for (const auto& row : table) EXPECT_EQ(remap_ms(spans, row.compact_ms), row.track_ms) << row.compact_ms;

  // A table whose first span starts later, and the empty table.
  const std::vector<KeptSpan> late = {{3200, 0, 1600}};
  EXPECT_EQ(remap_ms(late, 100), 0u);
  EXPECT_EQ(remap_ms(late, 250), 50u);
  EXPECT_EQ(remap_ms({}, 500), 0u);
}

}  // namespace
}  // namespace minutari::transcribe
