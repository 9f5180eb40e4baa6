#include "core/capture/inputs.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace minutari::capture {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

Source input(std::string description, std::string name = "") {
  Source source;
  source.name = std::move(name);
  source.description = std::move(description);
  return source;
}

Source monitor(std::string description, std::string name = "") {
  auto source = input(std::move(description), std::move(name));
  source.monitor = true;
  return source;
}

TEST(MicInputs, NamesSkipMonitorsAndCollapseAdjacentTwins) {
  EXPECT_THAT(input_names({input("A"), input("A"), input("B"), input("A"), monitor("M"), input("B"), monitor("B"),
                           input("B")}),
              ElementsAre("A", "B", "A", "B"));
  EXPECT_THAT(input_names({monitor("M")}), IsEmpty());
}

TEST(MicInputs, DefaultIsAnInputOrNothing) {
  SourceList list{{monitor("Monitor of Speakers", "speakers.monitor"), input("Desk", "desk")}, "desk"};
  EXPECT_EQ(default_input(list), &list.sources[1]);
  for (const auto* other : {"speakers.monitor", "", "gone"}) {
    list.default_source = other;
    EXPECT_EQ(default_input(list), nullptr) << other;
  }
}

TEST(MicInputs, RecordedAt48kHzWithAtMostTwoChannelsInTheLosslessFormat) {
  struct Case {
    uint8_t channels;
    SampleFormat format;
    uint16_t expected_channels;
  };
  for (const auto& c : {Case{1, SampleFormat::i16, 1}, Case{2, SampleFormat::f32, 2}, Case{6, SampleFormat::i16, 2}}) {
    auto source = input("Mic");
    source.rate = 44100;
    source.channels = c.channels;
    source.lossless_format = c.format;
    const auto spec = stream_spec_for(source);
    EXPECT_EQ(spec.rate, 48000u);
    EXPECT_EQ(spec.channels, c.expected_channels);
    EXPECT_EQ(spec.format, c.format);
  }
}

}  // namespace
}  // namespace minutari::capture
