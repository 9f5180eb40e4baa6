#include "app/detection/AudioActivityWatcher.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/MeetingAppStream.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <utility>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;

// A meeting of "zoom" on a PulseAudio daemon of the test's own, so that no other test's streams count.
TEST(AudioActivityWatcher, AZoomCallOnTheAudioServerIsReportedOnTheGuiThread) {
  fake::FakeCore core;
  core.setDetectionApps({{"us.zoom.Zoom", "Zoom", true, false}, {"com.discordapp.Discord", "Discord", true, false}});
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
  const QHash<QString, bool> playingOnly{{QStringLiteral("us.zoom.Zoom"), false}};
  ASSERT_TRUE(test::waitFor([&] { return !snapshots.isEmpty() && snapshots.last() == playingOnly; }));

  test::MeetingAppStream listening(QStringLiteral("zoom"), {QStringLiteral("--record"), QStringLiteral("-d"), QStringLiteral("call_mic")});
  ASSERT_TRUE(test::waitFor([&] { return !started.isEmpty(); }));
  EXPECT_EQ(started, (QList<Detection>{{QStringLiteral("us.zoom.Zoom"), playing.pid()}}));
  EXPECT_EQ(snapshots.last(), (QHash<QString, bool>{{QStringLiteral("us.zoom.Zoom"), true}}));
  EXPECT_TRUE(ended.isEmpty());

  playing.stop();
  ASSERT_TRUE(test::waitFor([&] { return !ended.isEmpty(); }));
  EXPECT_EQ(ended, (QList<Detection>{{QStringLiteral("us.zoom.Zoom"), 0}}));
  EXPECT_EQ(started.size(), 1);
  EXPECT_FALSE(offGuiThread);

  // Paused, it reports nothing more: meanwhile a watcher of the same interval, started after the pause, polls
  // three times.
  watcher.pause();
  EXPECT_FALSE(watcher.isPolling());
  std::atomic<int> polls{0};
  auto counted = AudioActivitySources::system();
  counted.processes = [&polls, all = counted.processes] {
    ++polls;
    return all();
  };
  AudioActivityWatcher later(100ms, counted);
  later.start();
  ASSERT_TRUE(test::waitFor([&] { return polls >= 1; }));
  test::settleEvents();
  const auto seen = snapshots.size();
  ASSERT_TRUE(test::waitFor([&] { return polls >= 3; }));
  test::settleEvents();
  EXPECT_EQ(snapshots.size(), seen);
}

// The audio server crashes and is back, taking the call's streams with it; the call's application reconnects
// a moment later. The watcher reads that as a lost server, not as a server without streams: the meeting is
// neither ended nor started again, and ends when its call does.
TEST(AudioActivityWatcher, ALostAudioServerIsReadAsSuchAndKeepsTheMeetingUntilItsStreamsAreBack) {
  fake::FakeCore core;
  core.setDetectionApps({{"us.zoom.Zoom", "Zoom", true, false}});
  test::PrivatePulse server({"module-null-sink sink_name=call_out", "module-null-source source_name=call_mic"});
  struct Reads {
    std::atomic<int> all{0};
    std::atomic<int> lost{0};
  };
  auto reads = std::make_shared<Reads>();
  auto sources = AudioActivitySources::system();
  sources.processes = [reads, system = sources.processes] {
    auto processes = system();
    if (!processes) ++reads->lost;
    ++reads->all;
    return processes;
  };
  AudioActivityWatcher watcher(100ms, sources);
  QList<Detection> started;
  QList<Detection> ended;
  QObject::connect(&watcher, &AudioActivityWatcher::meetingStarted, [&](const Detection& d) { started.append(d); });
  QObject::connect(&watcher, &AudioActivityWatcher::meetingEnded, [&](const Detection& d) { ended.append(d); });
  watcher.start();
  const auto call = [] {
    return std::pair(std::make_unique<test::MeetingAppStream>(
                         QStringLiteral("zoom"), QStringList{QStringLiteral("--playback"), QStringLiteral("-d"), QStringLiteral("call_out")}),
                     std::make_unique<test::MeetingAppStream>(
                         QStringLiteral("zoom"), QStringList{QStringLiteral("--record"), QStringLiteral("-d"), QStringLiteral("call_mic")}));
  };
  auto streams = call();
  ASSERT_TRUE(test::waitFor([&] { return !started.isEmpty(); }));

  server.restart();
  streams = {};
  ASSERT_TRUE(test::waitFor([&] { return reads->lost > 0; }));
  // Back, and read a few times without the call's streams: still the meeting.
  const int lostAt = reads->all;
  ASSERT_TRUE(test::waitFor([&] { return reads->all >= lostAt + 5; }));
  test::settleEvents();
  EXPECT_TRUE(ended.isEmpty());

  streams = call();
  const int reconnectedAt = reads->all;
  ASSERT_TRUE(test::waitFor([&] { return reads->all >= reconnectedAt + static_cast<int>(AudioActivity::meetingStartDebounce / 100ms) + 10; }));
  test::settleEvents();
  EXPECT_EQ(started.size(), 1);
  EXPECT_TRUE(ended.isEmpty());
  streams.first->stop();
  ASSERT_TRUE(test::waitFor([&] { return !ended.isEmpty(); }));
  EXPECT_EQ(ended, (QList<Detection>{{QStringLiteral("us.zoom.Zoom"), 0}}));
  EXPECT_EQ(started.size(), 1);
}

// A sandboxed application is known by the app id its audio streams carry, whatever its binary is called.
TEST(AudioActivityWatcher, TheSystemSourceKnowsAStreamByItsPortalAppID) {
  test::NullSink speakers("Speakers", 48000, true);
  test::MeetingAppStream playing(QStringLiteral("voicecall"),
                                 {QStringLiteral("--playback"), QStringLiteral("-d"), QString::fromStdString(speakers.name()),
                                  QStringLiteral("--property=pipewire.access.portal.app_id=us.zoom.Zoom")});
  const auto processes = AudioActivitySources::system().processes;
  QString identity;
  ASSERT_TRUE(test::waitFor([&] {
    for (const ObservedProcess& process : processes().value_or(QList<ObservedProcess>())) {
      if (process.pid == playing.pid()) identity = process.identity;
    }
    return !identity.isEmpty();
  }));
  EXPECT_EQ(identity, QStringLiteral("us.zoom.Zoom"));
}

// Within one poll the meeting's start or end comes before that poll's input snapshot. Poll n sees the
// scripted processes of step n at second n: a call long enough to start, one poll without input, then none.
TEST(AudioActivityWatcher, APollReportsItsStartOrEndBeforeItsSnapshot) {
  fake::FakeCore core;
  core.setDetectionApps({{"us.zoom.xos", "Zoom", true, false}});
  const QString zoom = QStringLiteral("us.zoom.xos");
  constexpr int callPolls = 4;
  auto poll = std::make_shared<std::atomic<int>>(0);
  AudioActivitySources sources{
      .processes =
          [poll, zoom] {
            const int step = ++*poll;
            if (step > callPolls + 1) return QList<ObservedProcess>();
            return QList<ObservedProcess>{{.pid = 42, .identity = zoom, .inputRunning = step <= callPolls, .outputRunning = true}};
          },
      .responsible = {},
      .clock = [poll] { return AudioActivity::Clock::time_point(std::chrono::seconds(poll->load())); },
  };
  AudioActivityWatcher watcher(10ms, std::move(sources));
  QStringList events;
  QObject::connect(&watcher, &AudioActivityWatcher::meetingStarted, [&](const Detection&) { events.append(QStringLiteral("start")); });
  QObject::connect(&watcher, &AudioActivityWatcher::meetingEnded, [&](const Detection&) { events.append(QStringLiteral("end")); });
  QObject::connect(&watcher, &AudioActivityWatcher::inputStateSnapshot, [&](const QHash<QString, bool>& inputs) {
    events.append(inputs.isEmpty() ? QStringLiteral("none") : inputs.value(zoom) ? QStringLiteral("input") : QStringLiteral("silent"));
  });
  watcher.start();
  ASSERT_TRUE(test::waitFor([&] { return events.indexOf(QStringLiteral("end")) >= 0 && events.last() != QStringLiteral("end"); }));
  watcher.pause();
  const auto started = events.indexOf(QStringLiteral("start"));
  ASSERT_GE(started, 0) << events.join(u' ').toStdString();
  EXPECT_EQ(events.mid(started, 5), (QStringList{QStringLiteral("start"), QStringLiteral("input"), QStringLiteral("silent"),
                                                 QStringLiteral("end"), QStringLiteral("none")}))
      << events.join(u' ').toStdString();
}

}  // namespace
}  // namespace minutari::app
