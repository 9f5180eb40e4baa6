#include "core/capture/pulse.hpp"

#include "tests/support/env.hpp"
#include "tests/support/pulse_fixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace minutari::capture {
namespace {

using test::unique_name;
using ::testing::StartsWith;

const Source* find_named(const SourceList& list, const std::string& name) {
  const auto found = std::ranges::find(list.sources, name, &Source::name);
  return found == list.sources.end() ? nullptr : &*found;
}

TEST(PulseSources, ListCarriesDescriptionsDeviceFormatsMonitorsAndTheDefault) {
  test::PipeSource pipe(unique_name("Desk Mic"), "s16le", 2, 44100);
  test::SineSource sine(unique_name("Sine"));
  const auto sink = unique_name("sink");
  test::PulseModule null_sink({"module-null-sink", "sink_name=" + sink});

  const auto list = list_sources();
  ASSERT_TRUE(list) << list.error().text();
  EXPECT_EQ(list->default_source, "ci_sine");

  const auto* piped = find_named(*list, pipe.name());
  ASSERT_NE(piped, nullptr);
  EXPECT_EQ(piped->description, pipe.description());
  EXPECT_EQ(piped->rate, 44100u);
  EXPECT_EQ(piped->channels, 2);
  EXPECT_EQ(piped->lossless_format, SampleFormat::i16);
  EXPECT_FALSE(piped->monitor);

  const auto* sine_source = find_named(*list, sine.name());
  ASSERT_NE(sine_source, nullptr);
  EXPECT_EQ(sine_source->description, sine.description());
  EXPECT_EQ(sine_source->lossless_format, SampleFormat::f32);
  EXPECT_FALSE(sine_source->monitor);

  const auto* monitor = find_named(*list, sink + ".monitor");
  ASSERT_NE(monitor, nullptr);
  EXPECT_TRUE(monitor->monitor);
}

TEST(PulseSources, UnreachableServerIsAnError) {
  test::TempDir dir;
  test::ScopedEnv server("PULSE_SERVER", "unix:" + (dir / "none").string());
  const auto list = list_sources();
  ASSERT_FALSE(list);
  EXPECT_THAT(list.error().text(), StartsWith("connect to the audio server: "));
}

}  // namespace
}  // namespace minutari::capture
