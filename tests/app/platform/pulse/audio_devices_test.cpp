#include "app/platform/pulse/AudioDevices.h"
#include "app/platform/pulse/DefaultOutputWatcher.h"
#include "tests/app/support/PulseSinks.h"
#include "tests/app/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

namespace minutari::app {
namespace {

using test::NullSink;

std::optional<AudioOutputDevice> withUid(const QList<AudioOutputDevice>& devices, const std::string& uid) {
  for (const auto& device : devices) {
    if (device.uid == QString::fromStdString(uid)) return device;
  }
  return std::nullopt;
}

TEST(AudioDevices, ListsSinksSortedByNameIgnoringCaseWithIdsAboveZero) {
  NullSink gamma("Gamma Speakers", 48000, true);
  NullSink alpha("alpha Headphones", 44100, true);
  NullSink beta("Beta Loopback", 48000, false);
  NullSink nameless("", 48000, true);

  const auto devices = AudioDevices::outputs();
  const QStringList ourSinks{QString::fromStdString(gamma.name()), QString::fromStdString(alpha.name()),
                             QString::fromStdString(beta.name()), QString::fromStdString(nameless.name())};
  QStringList ours;
  for (const auto& device : devices) {
    EXPECT_NE(device.id, 0U);
    if (ourSinks.contains(device.uid)) ours.append(device.name);
  }
  const QString unnamed = QStringLiteral("Device %1").arg(nameless.deviceId());
  EXPECT_EQ(ours, (QStringList{QStringLiteral("alpha Headphones"), QStringLiteral("Beta Loopback"), unnamed,
                               QStringLiteral("Gamma Speakers")}));

  const auto card = withUid(devices, gamma.name());
  ASSERT_TRUE(card);
  EXPECT_EQ(card->id, gamma.deviceId());
  EXPECT_FALSE(card->isVirtual);
  const auto loopback = withUid(devices, beta.name());
  ASSERT_TRUE(loopback);
  EXPECT_TRUE(loopback->isVirtual);
}

TEST(AudioDevices, DefaultOutputFollowsTheServer) {
  NullSink first("First", 48000, true);
  NullSink second("Second", 48000, true);
  test::pactl({"set-default-sink", first.name()});
  DefaultOutputWatcher watcher;
  EXPECT_EQ(watcher.defaultOutput(), first.deviceId());
  ASSERT_EQ(AudioDevices::defaultOutput()->uid, QString::fromStdString(first.name()));

  QSignalSpy changed(&watcher, &DefaultOutputWatcher::defaultOutputChanged);
  test::pactl({"set-default-sink", second.name()});
  ASSERT_TRUE(test::waitFor([&] { return watcher.defaultOutput() == second.deviceId(); }));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().first().value<uint32_t>(), second.deviceId());
}

TEST(AudioDevices, VanishedServerGivesEmptyAnswers) {
  test::PrivatePulse server({"module-null-sink sink_name=private_sink"});
  ASSERT_FALSE(AudioDevices::outputs().isEmpty());
  server.kill();
  EXPECT_TRUE(AudioDevices::outputs().isEmpty());
  EXPECT_FALSE(AudioDevices::defaultOutput());
}

}  // namespace
}  // namespace minutari::app
