// Every benchmark's entry. The playback copies and any other cache a benchmark makes go to a folder of its
// own, removed at the end, never into the user's cache.
#include "bench/scratch.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const minutari::bench::ScratchFolder cache_home("minutari-bench-cache");
  ::setenv("XDG_CACHE_HOME", cache_home.path().c_str(), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
