#include "core/demo/synth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace minutari::demo {
namespace {

float peak(std::span<const float> samples) {
  float loudest = 0.0F;
  for (float s : samples) loudest = std::max(loudest, std::abs(s));
  return loudest;
}

TEST(DemoSynth, FirstRecordHasSilentMicrophoneAndTracksOfTheMeetingsLength) {
  const auto& record = seed_records().front();
  const auto tracks = synthesize_tracks(record.key, record.segments, lay_out_transcript(record.segments));
  EXPECT_EQ(tracks.mic.size(), 1624000U);
  EXPECT_EQ(tracks.sys.size(), 1624000U);
  EXPECT_EQ(peak(tracks.mic), 0.0F);
  EXPECT_GT(peak(tracks.sys), 0.05F);
  EXPECT_LE(peak(tracks.sys), 0.28F);
}

// Each line sounds on its speaker's side only, and nothing sounds between lines.
TEST(DemoSynth, EveryLineSoundsOnlyOnItsSpeakersTrack) {
  for (const auto& record : seed_records()) {
    SCOPED_TRACE(std::string(record.key));
    const auto timeline = lay_out_transcript(record.segments);
    const auto tracks = synthesize_tracks(record.key, record.segments, timeline);
    std::size_t previous_end = 0;
    for (std::size_t i = 0; i < record.segments.size(); ++i) {
      const auto first = static_cast<std::size_t>(timeline.segments[i].start_ms * 16);
      const auto last = static_cast<std::size_t>(timeline.segments[i].end_ms * 16);
      const bool own = record.segments[i].speaker == own_speaker_label;
      const std::span<const float> speaking(own ? tracks.mic : tracks.sys);
      const std::span<const float> listening(own ? tracks.sys : tracks.mic);
      EXPECT_GT(peak(speaking.subspan(first, last - first)), 0.05F) << "line " << i;
      EXPECT_EQ(peak(listening.subspan(first, last - first)), 0.0F) << "line " << i;
      EXPECT_EQ(peak(std::span(tracks.mic).subspan(previous_end, first - previous_end)), 0.0F) << "before " << i;
      EXPECT_EQ(peak(std::span(tracks.sys).subspan(previous_end, first - previous_end)), 0.0F) << "before " << i;
      previous_end = last;
    }
    EXPECT_EQ(peak(std::span(tracks.mic).subspan(previous_end)), 0.0F);
    EXPECT_EQ(peak(std::span(tracks.sys).subspan(previous_end)), 0.0F);
  }
}

TEST(DemoSynth, AudioDependsOnlyOnTheKeyAndTheTranscript) {
  const auto& record = seed_records()[2];
  const auto timeline = lay_out_transcript(record.segments);
  const auto first = synthesize_tracks(record.key, record.segments, timeline);
  const auto again = synthesize_tracks(record.key, record.segments, timeline);
  EXPECT_EQ(first.mic, again.mic);
  EXPECT_EQ(first.sys, again.sys);
  const auto other_key = synthesize_tracks("demo-99", record.segments, timeline);
  EXPECT_NE(first.mic, other_key.mic);
  EXPECT_EQ(first.mic.size(), other_key.mic.size());
}

}  // namespace
}  // namespace minutari::demo
