// The semantic backfill's walk over a library whose segments have no vectors yet, with an embedder that
// answers at once: what is left is the batching, the stores and the progress counts. Printed per size as
// segments per second, which should stay about the same from 25,000 to 100,000 segments (linear in the count).
#include "bench/library_fixture.hpp"
#include "core/search/backfill.hpp"

#include <fmt/format.h>

#include <optional>
#include <vector>

namespace {

using namespace minutari;
using bench::ok;

constexpr int segments_per_meeting = 100;

void fill(const std::filesystem::path& file, int64_t segments) {
  auto c = bench::bulk_connection(file);
  bench::BulkTranscripts writer(c);
  std::string id;
  for (int64_t i = 0; i < segments; ++i) {
    if (i % segments_per_meeting == 0) {
      id = fmt::format("{:08x}-0000-4000-8000-{:012x}", i, i);
      writer.meeting(id, 1'700'000'000 + i);
    }
    writer.segment(id, i * 1000, i * 1000 + 900, "Me", fmt::format("Segment {}: the numbers before Friday.", i));
  }
  writer.commit();
}

void backfill(benchmark::State& state) {
  const int64_t segments = state.range(0);
  const std::vector<float> unit = [] {
    std::vector<float> vector(384, 0.0F);
    vector[0] = 1.0F;
    return vector;
  }();
  const auto instant = [&](std::string_view) -> Result<std::vector<float>> { return unit; };
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<bench::ScratchFolder> folder(std::in_place, "minutari-backfill-bench");
    fill(folder->path() / "db.sqlite", segments);
    std::optional<db::Db> db(ok(db::Db::open(folder->path() / "db.sqlite")));
    state.ResumeTiming();
    ok(search::backfill::index_unembedded(*db, instant));
    state.PauseTiming();
    // Closing the library and removing it are no part of the walk.
    db.reset();
    folder.reset();
    state.ResumeTiming();
  }
  state.counters["segments_per_second"] =
      benchmark::Counter(static_cast<double>(segments) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(backfill)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
