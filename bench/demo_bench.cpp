// Seeding the demo library from nothing: thirty meetings with their rows and sixty synthesised tracks. Prints
// the wall-clock seconds of one seeding (best of three, target under 10 s on two processors: run it under
// `taskset -c 0,1`), the processors it was allowed, the processor seconds it used and the minutes of audio
// it encoded.
#include "core/demo/demo.hpp"
#include "core/demo/seed.hpp"
#include "core/demo/timeline.hpp"

#include "bench/scratch.hpp"

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace minutari;
using bench::ok;

double processor_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

int allowed_processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
}

double audio_minutes() {
  double milliseconds = 0;
  for (const auto& record : demo::seed_records()) milliseconds += 2.0 * demo::lay_out_transcript(record.segments).length_ms;
  return milliseconds / 60000.0;
}

void BM_DemoSeeding(benchmark::State& state) {
  for (auto _ : state) {
    double best = 1e9;
    double best_processor = 0;
    for (int round = 0; round < 3; ++round) {
      bench::ScratchFolder scratch("minutari-demo-bench");
      const fs::path audio = scratch.path() / "audio";
      const fs::path video = scratch.path() / "video";
      fs::create_directories(audio);
      fs::create_directories(video);
      const double processor_before = processor_seconds();
      const double wall = bench::seconds([&] { ok(demo::seed_if_empty(scratch.path() / "db.sqlite", audio, video)); });
      if (wall < best) {
        best = wall;
        best_processor = processor_seconds() - processor_before;
      }
    }
    state.SetIterationTime(best);
    state.counters["seed_s"] = best;
    state.counters["processor_s"] = best_processor;
  }
  state.counters["processors"] = allowed_processors();
  state.counters["audio_min"] = audio_minutes();
}
BENCHMARK(BM_DemoSeeding)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
