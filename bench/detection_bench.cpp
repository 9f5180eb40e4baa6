// Meeting detection's recurring costs: one poll of the audio watcher with 50 streams of a meeting
// application on a real PulseAudio daemon, as a ratio to the bare listing of the server's streams it is
// built on; and one look of the launch watcher at a process table of 500 processes, once settled and at
// its first sight of them, with a look at this machine's /proc for scale.
#include "app/detection/AppLaunchWatcher.h"
#include "app/detection/AudioActivityWatcher.h"
#include "app/platform/pulse/AudioProcesses.h"
#include "tests/app/testing/FakeProcTable.h"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/wait.hpp"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using minutari::app::AppLaunchWatcher;
using minutari::app::AudioActivity;
using minutari::app::AudioActivitySources;
using minutari::app::ProcessIdentities;

constexpr int streams = 50;
constexpr int processes = 500;

void BM_WatcherPoll50Streams(benchmark::State& state) {
  minutari::test::PrivatePulseServer server(
      {"module-null-sink sink_name=bench_out", "module-null-source source_name=bench_mic"});
  QTemporaryDir dir;
  const QString zoom = dir.filePath(QStringLiteral("zoom"));
  QFile::copy(QStringLiteral("/usr/bin/pacat"), zoom);
  std::vector<std::unique_ptr<QProcess>> calls;
  for (int i = 0; i < streams; ++i) {
    auto& call = calls.emplace_back(std::make_unique<QProcess>());
    call->setStandardInputFile(QStringLiteral("/dev/zero"));
    call->setStandardOutputFile(QProcess::nullDevice());
    const bool plays = i % 2 == 0;
    call->start(zoom, {plays ? QStringLiteral("--playback") : QStringLiteral("--record"), QStringLiteral("--raw"),
                       QStringLiteral("-d"), plays ? QStringLiteral("bench_out") : QStringLiteral("bench_mic")});
    if (!call->waitForStarted()) return state.SkipWithError("cannot start pacat");
  }
  // On a loaded machine some clients fail to connect in time; the figure names how many streams it saw.
  qsizetype seen = 0;
  const bool allUp =
      minutari::test::wait_until([&] { return (seen = minutari::app::AudioProcesses::byPid().size()) >= streams; }, 20s);
  if (!allUp && seen < streams / 2) {
    return state.SkipWithError(QStringLiteral("%1 streams came up").arg(seen).toStdString().c_str());
  }

  // The reference: the listing of the server's streams alone.
  constexpr int referenceRuns = 20;
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < referenceRuns; ++i) benchmark::DoNotOptimize(minutari::app::AudioProcesses::byPid());
  const double listingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() / referenceRuns;

  const AudioActivitySources sources = AudioActivitySources::system();
  const QSet<QString> listed{QStringLiteral("us.zoom.Zoom"), QStringLiteral("com.google.Chrome")};
  AudioActivity activity;
  const auto pollsBegan = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto reports = activity.judge(listed, sources.processes(), sources.clock(), sources.responsible);
    benchmark::DoNotOptimize(reports);
  }
  const double pollSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - pollsBegan).count() /
                             static_cast<double>(state.iterations());
  state.counters["streams"] = static_cast<double>(seen);
  state.counters["listing_ms"] = listingSeconds * 1000.0;
  state.counters["poll_vs_listing"] = pollSeconds / listingSeconds;
  for (auto& call : calls) call->kill();
  for (auto& call : calls) call->waitForFinished();
}
BENCHMARK(BM_WatcherPoll50Streams)->Unit(benchmark::kMillisecond)->UseRealTime();

// 500 processes as a desktop session has them: a few meeting applications and many others.
void fillTable(minutari::test::FakeProcTable& table) {
  const QString binaries[] = {QStringLiteral("/usr/bin/bash"), QStringLiteral("/opt/google/chrome/chrome"),
                              QStringLiteral("/usr/lib/systemd/systemd"), QStringLiteral("/usr/bin/python3"),
                              QStringLiteral("/opt/zoom/zoom")};
  table.add(1, 0, QStringLiteral("/sbin/init"));
  for (int pid = 2; pid <= processes; ++pid) table.add(pid, 1, binaries[pid % 5]);
}

// The watcher's timer wants an application object; the scans themselves do not.
void ensureApplication() {
  static int argc = 0;
  static QCoreApplication application(argc, nullptr);
}

void BM_ProcScan500Settled(benchmark::State& state) {
  ensureApplication();
  minutari::test::FakeProcTable table;
  fillTable(table);
  AppLaunchWatcher watcher(1h, ProcessIdentities(table.root()));
  watcher.start();
  watcher.scan();
  for (auto _ : state) watcher.scan();
  state.counters["processes"] = processes;
}
BENCHMARK(BM_ProcScan500Settled)->Unit(benchmark::kMicrosecond);

void BM_ProcScan500FirstSight(benchmark::State& state) {
  ensureApplication();
  minutari::test::FakeProcTable table;
  fillTable(table);
  for (auto _ : state) {
    AppLaunchWatcher watcher(1h, ProcessIdentities(table.root()));
    watcher.start();
  }
  state.counters["processes"] = processes;
}
BENCHMARK(BM_ProcScan500FirstSight)->Unit(benchmark::kMicrosecond);

void BM_ProcScanThisMachine(benchmark::State& state) {
  ensureApplication();
  AppLaunchWatcher watcher(1h);
  watcher.start();
  watcher.scan();
  for (auto _ : state) watcher.scan();
  int count = 0;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) count += entry.toInt() > 0 ? 1 : 0;
  state.counters["processes"] = count;
}
BENCHMARK(BM_ProcScanThisMachine)->Unit(benchmark::kMicrosecond);

}  // namespace
