// Media import of long files made by the ffmpeg command: an hour of stereo AAC sound and ten minutes of
// 1080p H.264 video with sound. Prints the wall time, how many times faster than real time that is, and
// the peak resident memory of the import (the process's high-water mark, reset before each run).
#include "app/library/MediaImport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>

namespace {

using minutari::app::MediaImport::prepare;

void resetPeakMemory() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

double peakMemoryMiB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
  }
  return 0;
}

bool ffmpeg(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
  return process.waitForFinished(-1) && process.exitCode() == 0;
}

void measureImport(benchmark::State& state, const QStringList& fixtureArguments, double seconds) {
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("source.mp4"));
  if (!ffmpeg(fixtureArguments + QStringList{source})) return state.SkipWithError("cannot make the fixture");
  double wall = 0;
  double peak = 0;
  for (auto _ : state) {
    resetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    auto prepared = prepare(source);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peak = peakMemoryMiB();
    if (!prepared) return state.SkipWithError(prepared.error().toStdString().c_str());
    prepared->cleanup();
  }
  state.counters["wall_s"] = wall;
  state.counters["times_realtime"] = seconds / wall;
  state.counters["peak_rss_MiB"] = peak;
}

QStringList lavfi(const QString& graph) { return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph}; }

void BM_ImportAnHourOfSound(benchmark::State& state) {
  measureImport(state,
                lavfi(QStringLiteral("sine=frequency=440:sample_rate=44100:duration=3600")) +
                    QStringList{QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("aac")},
                3600);
}
BENCHMARK(BM_ImportAnHourOfSound)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ImportTenMinutesOf1080pVideo(benchmark::State& state) {
  measureImport(state,
                lavfi(QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=600")) +
                    lavfi(QStringLiteral("sine=frequency=440:sample_rate=48000:duration=600")) +
                    QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                QStringLiteral("-c:a"), QStringLiteral("aac")},
                600);
}
BENCHMARK(BM_ImportTenMinutesOf1080pVideo)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
