// Clustering the voice embeddings of two hours of far-side speech: about 4,800 windows of 192 dimensions from
// eight speakers. Prints the time of one clustering and the process's peak resident memory while it ran.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <set>

#include "bench/process_memory.hpp"
#include "core/audio/diarize2.hpp"

namespace {

using namespace minutari::audio::diarize2;
using minutari::bench::reset_peak;
using minutari::bench::status_kb;

std::vector<Embedding> two_hours_of_windows() {
  std::mt19937 random(2026);
  std::normal_distribution<float> normal;
  std::vector<Embedding> voices(8, Embedding(192));
  for (auto& voice : voices) {
    for (float& x : voice) x = normal(random);
    scale_to_unit_length(voice);
  }
  std::uniform_int_distribution<std::size_t> pick(0, voices.size() - 1);
  std::vector<Embedding> embeddings;
  std::size_t speaker = 0;
  for (int i = 0; i < 4800; ++i) {
    if (i % 15 == 0) speaker = pick(random);  // a turn of about 15 s
    Embedding e = voices[speaker];
    for (float& x : e) x += 0.06f * normal(random);
    scale_to_unit_length(e);
    embeddings.push_back(std::move(e));
  }
  return embeddings;
}

void ClusterTwoHoursOfWindows(benchmark::State& state) {
  const auto embeddings = two_hours_of_windows();
  const long resident_before_kb = status_kb("VmRSS");
  double seconds = 0.0;
  long peak_kb = 0;
  std::size_t speakers = 0;
  for (auto _ : state) {
    reset_peak();
    const auto started = std::chrono::steady_clock::now();
    const auto labels = cluster(embeddings, DiarizeParams{}.merge_threshold);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    peak_kb = status_kb("VmHWM");
    speakers = std::set<int32_t>(labels.begin(), labels.end()).size();
  }
  state.counters["embeddings"] = static_cast<double>(embeddings.size());
  state.counters["seconds"] = seconds;
  state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
  state.counters["peak_above_start_MB"] = static_cast<double>(peak_kb - resident_before_kb) / 1024.0;
  state.counters["speakers_found"] = static_cast<double>(speakers);
}

BENCHMARK(ClusterTwoHoursOfWindows)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
