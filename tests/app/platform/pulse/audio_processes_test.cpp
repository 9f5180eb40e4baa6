#include "app/platform/pulse/AudioProcesses.h"
#include "tests/app/testing/MeetingAppStream.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

std::optional<AudioProcess> settledProcess(int64_t pid) {
  std::optional<AudioProcess> found;
  const bool listed = test::waitFor([&] {
    const auto processes = AudioProcesses::byPid();
    if (!processes.contains(pid)) return false;
    found = processes.value(pid);
    return true;
  });
  return listed ? found : std::nullopt;
}

TEST(AudioProcesses, ReportsPlaybackAndRecordingOfAMeetingApplicationByPid) {
  test::NullSink speakers("Speakers", 48000, true);
  const QString sink = QString::fromStdString(speakers.name());

  test::MeetingAppStream playing(QStringLiteral("zoom"), {QStringLiteral("--playback"), QStringLiteral("-d"), sink});
  auto player = settledProcess(playing.pid());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->binary, QStringLiteral("zoom"));
  ASSERT_TRUE(test::waitFor([&] { return AudioProcesses::byPid().value(playing.pid()).outputRunning; }));
  EXPECT_EQ(AudioProcesses::byPid().value(playing.pid()).outputDevices, QList<uint32_t>{speakers.deviceID()});
  EXPECT_FALSE(AudioProcesses::byPid().value(playing.pid()).inputRunning);

  test::MeetingAppStream listeningToMonitor(
      QStringLiteral("zoom"), {QStringLiteral("--record"), QStringLiteral("-d"), QString::fromStdString(speakers.monitor())});
  auto monitorReader = settledProcess(listeningToMonitor.pid());
  ASSERT_TRUE(monitorReader);
  EXPECT_FALSE(monitorReader->inputRunning);
  EXPECT_FALSE(monitorReader->outputRunning);
}

TEST(AudioProcesses, RecordingFromARealSourceIsInputRunning) {
  const std::string source = test::unique_name("mic");
  test::PulseModule microphone({"module-null-source", "source_name=" + source});
  test::MeetingAppStream recording(QStringLiteral("teams"),
                             {QStringLiteral("--record"), QStringLiteral("-d"), QString::fromStdString(source)});
  ASSERT_TRUE(test::waitFor([&] { return AudioProcesses::byPid().value(recording.pid()).inputRunning; }));
  EXPECT_EQ(AudioProcesses::byPid().value(recording.pid()).binary, QStringLiteral("teams"));
}

// pipewire-pulse is back within a second of its crash, and a read once a second may find it there again
// with every stream of its clients gone: the reader tells that read from one of a server without streams.
TEST(AudioProcessReader, AServerThatWentAwayIsToldAlsoWhenItIsBackByTheNextRead) {
  test::PrivatePulse audio({});
  AudioProcessReader reader;
  const auto listed = reader.read();
  ASSERT_TRUE(listed);
  EXPECT_TRUE(listed->isEmpty());
  audio.restart();
  EXPECT_FALSE(reader.read());
  EXPECT_TRUE(reader.read());
  audio.kill();
  EXPECT_FALSE(reader.read());
  EXPECT_FALSE(reader.read());
  EXPECT_TRUE(AudioProcesses::byPid().isEmpty());
}

}  // namespace
}  // namespace minutari::app
