#include "core/capture/pulse.hpp"

#include "tests/support/env.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <vector>

namespace minutari::capture {
namespace {

using test::unique_name;
using test::wait_until;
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

// A client that stopped reading for two seconds of the source's audio finds the server holding what did not fit
// on the way to it: the fragments after the pause say so. A stream that no longer asked would say nothing, and
// its track's clock would take the backlog for audio captured late. Without shared memory the audio itself goes
// through the connection, so that a full one leaves the rest with the server.
TEST(PulseRecordStream, FragmentsAfterAPauseOfTheClientTellWhatTheServerStillHolds) {
  test::SineSource sine(unique_name("Held Sine"));
  test::TempDir dir;
  { std::ofstream(dir / "client.conf") << "enable-shm = no\n"; }
  test::ScopedEnv config("PULSE_CLIENTCONFIG", (dir / "client.conf").string());
  const StreamSpec spec{.rate = 48000, .channels = 2, .format = SampleFormat::f32};
  const size_t second = spec.rate * spec.channels * spec.sample_bytes();
  // A second stream on the source, read all along, measures the pause in the source's own audio.
  std::atomic<size_t> source_bytes = 0;
  auto pace = RecordStream::open(spec, [&](const void*, size_t bytes, size_t) { source_bytes += bytes; },
                                 [](std::string_view) {});
  ASSERT_TRUE(pace);
  ASSERT_TRUE((*pace)->start(sine.name()));

  std::mutex mutex;
  std::vector<size_t> held_after_pause;
  bool paused = false;
  size_t read = 0;
  auto stream = RecordStream::open(
      spec,
      [&](const void*, size_t bytes, size_t held_bytes) {
        std::lock_guard lock(mutex);
        read += bytes;
        if (paused) held_after_pause.push_back(held_bytes);
        // Once a fifth of a second has come, the client stalls while the source goes on.
        if (paused || read < second / 5) return;
        paused = true;
        const size_t from = source_bytes;
        if (!wait_until([&] { return source_bytes >= from + 2 * second; })) ADD_FAILURE() << "the source stopped";
      },
      [](std::string_view) {});
  ASSERT_TRUE(stream);
  ASSERT_TRUE((*stream)->start(sine.name()));
  ASSERT_TRUE(wait_until([&] {
    std::lock_guard lock(mutex);
    return read > 3 * second;
  }));

  std::lock_guard lock(mutex);
  EXPECT_GT(std::ranges::max(held_after_pause), second / 10)
      << "the server held part of the two seconds the client did not read";
}

}  // namespace
}  // namespace minutari::capture
