// The system audio capture: what one 20 ms buffer costs on the recorder's queue (level and conversion to
// the WAV), and how many frames a 60 s capture of a 44.1 kHz device on a real PulseAudio daemon writes
// against the frames 48 kHz gives in the time from the first buffer to the stop.
#include "app/system_audio/SystemAudioRecorder.h"
#include "app/system_audio/WavWriter.h"
#include "tests/support/pulse_fixtures.hpp"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

namespace {

using minutari::app::SystemAudioRecorder;
using minutari::app::TapTarget;
using minutari::app::WavWriter;

constexpr int framesPerBuffer = 960;  // 20 ms at 48 kHz

void BM_BufferCost(benchmark::State& state) {
  QTemporaryDir dir;
  auto writer = WavWriter::create(dir.filePath(QStringLiteral("bench.wav")), 48000, 2);
  if (!writer) return state.SkipWithError("cannot create the WAV");
  std::vector<float> buffer(framesPerBuffer * 2);
  for (std::size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = 0.5F * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(i / 2) / 48000.0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(SystemAudioRecorder::rmsLevel(buffer));
    if (!(*writer)->writeFloat(buffer)) return state.SkipWithError("write failed");
  }
  state.counters["buffers_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // How much of a buffer's own 20 ms its handling takes.
  state.counters["share_of_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 0.020, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BufferCost);

void BM_FramesWrittenOverOneMinute(benchmark::State& state) {
  const char* configured = std::getenv("MINUTARI_BENCH_SECONDS");
  const int seconds = configured != nullptr ? std::atoi(configured) : 60;
  minutari::test::PrivatePulseServer server({"module-null-sink sink_name=bench_sink rate=44100 sink_properties=device.class=sound"});
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("bench.sys.wav"));
  // Something plays, as in a call: an idle null sink renders its monitor in blocks of seconds.
  QProcess player;
  player.setStandardInputFile(QStringLiteral("/dev/zero"));
  player.start(QStringLiteral("/usr/bin/pacat"), {QStringLiteral("--playback"), QStringLiteral("--raw"),
                                                   QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                                                   QStringLiteral("bench_sink")});
  if (!player.waitForStarted()) return state.SkipWithError("cannot start pacat");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int argc = 0;
  QCoreApplication application(argc, nullptr);
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    SystemAudioRecorder recorder;
    std::optional<Clock::time_point> firstBuffer;
    // The default sink is the only one: device 0.
    if (!recorder.start(path, TapTarget::allOutput(), 0, [&] { firstBuffer = Clock::now(); }))
      return state.SkipWithError("start failed");
    const auto began = Clock::now();
    while (Clock::now() - began < std::chrono::seconds(seconds)) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    recorder.stop();
    const auto ended = Clock::now();
    if (!firstBuffer) return state.SkipWithError("no buffer arrived");
    const double written = static_cast<double>(QFileInfo(path).size() - WavWriter::headerBytes) / 4.0;
    // From the first buffer on: a null sink's monitor starts delivering only after a second or two.
    const double expected = std::chrono::duration<double>(ended - *firstBuffer).count() * 48000.0;
    state.counters["first_buffer_after_s"] = std::chrono::duration<double>(*firstBuffer - began).count();
    state.counters["frames_written"] = written;
    state.counters["frames_expected"] = expected;
    state.counters["written_per_expected"] = written / expected;
  }
  player.kill();
  player.waitForFinished();
}
BENCHMARK(BM_FramesWrittenOverOneMinute)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
