#include "app/support/SerialQueue.h"
#include "app/system_audio/SystemTap.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

namespace minutari::app {
namespace {

// The server's view of the tap's recording stream: present, and whether it is corked.
struct StreamState {
  bool present = false;
  bool corked = false;
};

StreamState streamState(const QString& streamName) {
  std::istringstream listing(test::pactl({"list", "source-outputs"}));
  std::string line;
  bool corked = false;
  while (std::getline(listing, line)) {
    if (line.find("Source Output #") != std::string::npos) corked = false;
    if (line.find("Corked: yes") != std::string::npos) corked = true;
    if (line.find("media.name = \"" + streamName.toStdString() + "\"") != std::string::npos) return {true, corked};
  }
  return {};
}

TEST(SystemTap, ArmedTapIsACorkedStreamOnTheMonitorAndRunDeliversBuffers) {
  test::NullSink speakers("Speakers", 48000, true);
  // Before the tap, so that they go after it: the tap stops posting to the queue, the queue ends once its
  // job in progress has run, and only then go the counters that job writes to.
  std::atomic<int> buffers{0};
  std::atomic<bool> stereo48k{true};
  SerialQueue queue(QStringLiteral("tap test"));
  SystemTap tap;
  ASSERT_TRUE(tap.activate(TapTarget::allOutput(), speakers.deviceID()));
  EXPECT_TRUE(tap.activated());
  EXPECT_EQ(tap.wrappedOutputDevice(), speakers.deviceID());
  EXPECT_EQ(tap.streamName().size(), 20);
  EXPECT_TRUE(tap.streamName().startsWith(QStringLiteral("Mnut-SysTap-")));
  const auto armed = streamState(tap.streamName());
  EXPECT_TRUE(armed.present);
  EXPECT_TRUE(armed.corked);

  ASSERT_TRUE(tap.run(
      queue,
      [&](std::span<const float> samples, SystemTrackTiming::Instant) {
        // About 20 ms of interleaved stereo.
        if (samples.size() % 2 != 0 || samples.size() > 2 * 48000) stereo48k = false;
        ++buffers;
      },
      {}));
  ASSERT_TRUE(test::waitFor([&] { return buffers.load() >= 5; }));
  EXPECT_TRUE(stereo48k.load());
  EXPECT_FALSE(streamState(tap.streamName()).corked);
}

TEST(SystemTap, SecondActivationChangesNothing) {
  test::NullSink first("First", 48000, true);
  test::NullSink second("Second", 48000, true);
  SystemTap tap;
  ASSERT_TRUE(tap.activate(TapTarget::allOutput(), first.deviceID()));
  const QString name = tap.streamName();
  ASSERT_TRUE(tap.activate(TapTarget::allOutput(), second.deviceID()));
  EXPECT_EQ(tap.wrappedOutputDevice(), first.deviceID());
  EXPECT_EQ(tap.streamName(), name);
}

// On a server of its own: the shared server's default output is moved by the tests running beside this one.
TEST(SystemTap, WithoutADeviceItWrapsTheDefaultOutput) {
  const test::OwnAudioServer server;
  SystemTap tap;
  ASSERT_TRUE(tap.activate(TapTarget::allOutput(), 0));
  EXPECT_EQ(tap.wrappedOutputDevice(), server.speakers().deviceID());
}

TEST(SystemTap, RunWhileInactiveIsRefusedAndKeepsNoHandler) {
  SystemTap tap;
  SerialQueue queue(QStringLiteral("tap test"));
  int invalidations = 0;
  auto ran = tap.run(queue, [](std::span<const float>, SystemTrackTiming::Instant) {}, [&](SystemTap&) { ++invalidations; });
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error(), QStringLiteral("SystemTap.run called while inactive"));

  test::NullSink speakers("Speakers", 48000, true);
  ASSERT_TRUE(tap.activate(TapTarget::allOutput(), speakers.deviceID()));
  tap.invalidate();
  EXPECT_EQ(invalidations, 0);
}

TEST(SystemTap, NestedInvalidateTearsDownOnceAndCallsTheHandlerOnce) {
  test::NullSink speakers("Speakers", 48000, true);
  SystemTap tap;
  ASSERT_TRUE(tap.activate(TapTarget::allOutput(), speakers.deviceID()));
  SerialQueue queue(QStringLiteral("tap test"));
  int invalidations = 0;
  ASSERT_TRUE(tap.run(queue, [](std::span<const float>, SystemTrackTiming::Instant) {}, [&](SystemTap& invalidated) {
    ++invalidations;
    invalidated.invalidate();
  }));
  const QString name = tap.streamName();
  tap.invalidate();
  EXPECT_EQ(invalidations, 1);
  EXPECT_FALSE(tap.activated());
  EXPECT_FALSE(streamState(name).present);
  tap.invalidate();
  EXPECT_EQ(invalidations, 1);

  // An invalidated tap can be armed again.
  ASSERT_TRUE(tap.activate(TapTarget::allOutput(), speakers.deviceID()));
  EXPECT_NE(tap.streamName(), name);
}

TEST(SystemTap, FailedActivationsLeaveItInactive) {
  SystemTap tap;
  auto processes = tap.activate(TapTarget{.kind = TapTarget::Kind::processes, .processObjects = {7}}, 0);
  ASSERT_FALSE(processes);
  EXPECT_FALSE(tap.activated());

  auto unknown = tap.activate(TapTarget::allOutput(), 100000);
  ASSERT_FALSE(unknown);
  EXPECT_TRUE(unknown.error().startsWith(QStringLiteral("pa_context_get_sink_info_by_index failed: "))) << unknown.error().toStdString();
  EXPECT_FALSE(tap.activated());

  test::PrivatePulse noOutputs({});
  auto noDefault = tap.activate(TapTarget::allOutput(), 0);
  ASSERT_FALSE(noDefault);
  EXPECT_EQ(noDefault.error(), QStringLiteral("no default output device"));
  EXPECT_FALSE(tap.activated());
}

}  // namespace
}  // namespace minutari::app
