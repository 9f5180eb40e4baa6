// Preparing one hour of a meeting's microphone: alignment and echo cancellation against the system track,
// then voice gating. Prints the real-time factor and how far the canceller lowered the far side's echo.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "bench/scratch.hpp"
#include "core/audio/aec.hpp"
#include "core/audio/gate.hpp"
#include "tests/support/echo_meeting.hpp"

namespace {

using namespace minutari;

void PrepareOneHourOfMicrophone(benchmark::State& state) {
  // The echo drifts from 100 ms to 160 ms over the hour.
  const test::EchoMeeting meeting =
      test::make_echo_meeting(bench::ScratchFolder("minutari-dsp-bench").path(), 60, 2560);

  double echo_db = 0.0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    auto cleaned = audio::aec::cancel_echo(meeting.microphone, meeting.system);
    if (!cleaned) {
      state.SkipWithError(cleaned.error().text().c_str());
      return;
    }
    auto gated = audio::vad::gate_speech_only(*cleaned, 5);
    benchmark::DoNotOptimize(gated);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    echo_db = test::reduction_db(meeting.microphone, *cleaned, meeting.echo_only);
  }
  const double audio_seconds = static_cast<double>(meeting.microphone.size()) / 16000.0;
  state.counters["realtime_factor"] = audio_seconds / seconds;
  state.counters["echo_reduction_dB"] = echo_db;
}

BENCHMARK(PrepareOneHourOfMicrophone)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
