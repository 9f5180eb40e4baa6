#include "app/detection/AudioActivityWatcher.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/support/MeetingAppStream.h"
#include "tests/app/support/PulseSinks.h"
#include "tests/app/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QThread>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;

// A meeting of "zoom" on a PulseAudio daemon of the test's own, so that no other test's streams count.
TEST(AudioActivityWatcher, AZoomCallOnTheAudioServerIsReportedOnTheGuiThread) {
  fake::FakeCore core;
  core.setDetectionApps({{"us.zoom.xos", "Zoom", true, false}, {"com.hnc.Discord", "Discord", true, false}});
  test::PrivatePulse server({"module-null-sink sink_name=call_out", "module-null-source source_name=call_mic"});

  AudioActivityWatcher watcher(100ms);
  QList<Detection> started;
  QList<Detection> ended;
  QList<QHash<QString, bool>> snapshots;
  bool offGuiThread = false;
  const auto onGuiThread = [&] { offGuiThread = offGuiThread || QThread::currentThread() != qApp->thread(); };
  QObject::connect(&watcher, &AudioActivityWatcher::meetingStarted, [&](const Detection& d) { onGuiThread(), started.append(d); });
  QObject::connect(&watcher, &AudioActivityWatcher::meetingEnded, [&](const Detection& d) { onGuiThread(), ended.append(d); });
  QObject::connect(&watcher, &AudioActivityWatcher::inputStateSnapshot,
                   [&](const QHash<QString, bool>& inputs) { onGuiThread(), snapshots.append(inputs); });
  watcher.start();
  EXPECT_TRUE(watcher.isPolling());

  test::MeetingAppStream playing(QStringLiteral("zoom"), {QStringLiteral("--playback"), QStringLiteral("-d"), QStringLiteral("call_out")});
  const QHash<QString, bool> playingOnly{{QStringLiteral("us.zoom.xos"), false}};
  ASSERT_TRUE(test::waitFor([&] { return !snapshots.isEmpty() && snapshots.last() == playingOnly; }));

  test::MeetingAppStream listening(QStringLiteral("zoom"), {QStringLiteral("--record"), QStringLiteral("-d"), QStringLiteral("call_mic")});
  ASSERT_TRUE(test::waitFor([&] { return !started.isEmpty(); }));
  EXPECT_EQ(started, (QList<Detection>{{QStringLiteral("us.zoom.xos"), playing.pid()}}));
  EXPECT_EQ(snapshots.last(), (QHash<QString, bool>{{QStringLiteral("us.zoom.xos"), true}}));
  EXPECT_TRUE(ended.isEmpty());

  playing.stop();
  ASSERT_TRUE(test::waitFor([&] { return !ended.isEmpty(); }));
  EXPECT_EQ(ended, (QList<Detection>{{QStringLiteral("us.zoom.xos"), 0}}));
  EXPECT_EQ(started.size(), 1);
  EXPECT_FALSE(offGuiThread);

  // Paused, it reports nothing more.
  watcher.pause();
  EXPECT_FALSE(watcher.isPolling());
  QThread::msleep(150);
  QCoreApplication::processEvents();
  const auto seen = snapshots.size();
  QThread::msleep(400);
  QCoreApplication::processEvents();
  EXPECT_EQ(snapshots.size(), seen);
}

}  // namespace
}  // namespace minutari::app
