// Reading speaker names from window-video frame samples: a realistic call (320 frames of a 49-tile gallery)
// and the costliest texts the reader lets through (every name label distinct and as long as allowed, or
// all of them in one frame), each parsed and attributed per iteration. The "text_MB" counter is the size of
// the JSON text; "peak_RSS_MB" the process's peak resident memory after the run.
#include "core/summarize/video_names.hpp"

#include "bench/scratch.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>

namespace {

using namespace minutari::summarize::video_names;
using minutari::bench::ok;

// A text of `frames` frames of `tiles_per_frame` tiles; `name` gives the label of frame f, tile i.
template <class Name>
std::string samples_text(std::size_t frames, std::size_t tiles_per_frame, Name name) {
  std::string text = "[";
  for (std::size_t f = 0; f < frames; ++f) {
    if (f > 0) text += ",";
    text += fmt::format(R"({{"t":{},"active_cx":{},"active_cy":{},"accent_pm":20,"tiles":[)", f * 0.5,
                        (f * 137) % 1000, (f * 71) % 1000);
    for (std::size_t i = 0; i < tiles_per_frame; ++i) {
      if (i > 0) text += ",";
      text += fmt::format(R"({{"name":"{}","cx":{},"cy":{}}})", name(f, i), (i % 7) * 140 + 70, (i / 7) * 140 + 70);
    }
    text += "]}";
  }
  return text + "]";
}

std::vector<DiarSeg> speakers_every_ten_seconds(std::size_t frames) {
  std::vector<DiarSeg> spans;
  for (std::size_t s = 0; s * 10 < frames / 2 + 10; ++s) {
    spans.push_back(DiarSeg{fmt::format("Speaker {}", s % 6), s * 10.0, s * 10.0 + 9.5});
  }
  return spans;
}

// Distinct labels that no two of are similar: a long shared start, then the index in four letters, then
// padding, so every comparison reads most of the start before it tells them apart.
std::string distinct_long_name(std::size_t index) {
  std::string name(84, 'a');
  for (int digit = 0; digit < 4; ++digit, index /= 24) name.push_back(static_cast<char>('b' + index % 24));
  return name + std::string(max_tile_name_bytes - name.size(), 'z');
}

void run(benchmark::State& state, const std::string& text, std::size_t frames) {
  const auto spans = speakers_every_ten_seconds(frames);
  for (auto _ : state) {
    auto samples = ok(parse_samples(text));
    benchmark::DoNotOptimize(attribute(samples, spans));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_Gallery320Frames49Tiles(benchmark::State& state) {
  const auto text = samples_text(320, 49, [](std::size_t, std::size_t i) {
    return std::string(1 + i / 26, static_cast<char>('A' + i % 26)) + " Guest";  // 49 names none alike
  });
  run(state, text, 320);
}

void BM_AllLabelsDistinctAndLong(benchmark::State& state) {
  const std::size_t per_frame = max_tiles / max_samples;
  const auto text = samples_text(max_samples, per_frame,
                                 [&](std::size_t f, std::size_t i) { return distinct_long_name(f * per_frame + i); });
  run(state, text, max_samples);
}

void BM_AllLabelsInOneFrame(benchmark::State& state) {
  const auto text = samples_text(1, max_tiles, [](std::size_t, std::size_t i) { return distinct_long_name(i); });
  run(state, text, 1);
}

}  // namespace

BENCHMARK(BM_Gallery320Frames49Tiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllLabelsDistinctAndLong)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AllLabelsInOneFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
