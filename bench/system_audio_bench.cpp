// The system audio capture: what one 20 ms buffer costs on the recorder's queue (level and conversion to
// the WAV), and how many frames a 60 s capture from a real PulseAudio monitor writes against the frames
// 60 s of 48 kHz should give.
#include "app/system_audio/SystemAudioRecorder.h"
#include "app/system_audio/WavWriter.h"
#include "tests/support/pulse_fixtures.hpp"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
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
  for (auto _ : state) {
    SystemAudioRecorder recorder;
    // The default sink is the only one: device 0.
    if (!recorder.start(path, TapTarget::allOutput(), 0, {})) return state.SkipWithError("start failed");
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    recorder.stop();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double written = static_cast<double>(QFileInfo(path).size() - WavWriter::headerBytes) / 4.0;
    state.counters["frames_written"] = written;
    state.counters["frames_expected"] = elapsed * 48000.0;
    state.counters["written_per_expected"] = written / (elapsed * 48000.0);
  }
}
BENCHMARK(BM_FramesWrittenOverOneMinute)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
