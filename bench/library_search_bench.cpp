// The library model's own operations over the real core and a library of 10,000 finished meetings with 30
// transcript lines each: the whole `refreshMeetings` with a meeting selected, its transcript, tags, summary
// and action points read again (target: under 100 ms), and the keyword search run on each keystroke of a
// typed query (target: under 50 ms a keystroke). library_model_bench measures the list's parts alone.
#include "app/library/LibraryModel.h"
#include "bench/library_fixture.hpp"

#include <QCoreApplication>

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

namespace {

using minutari::app::LibraryModel;

constexpr int meeting_count = 10'000;
constexpr int segments_per_meeting = 30;

// The core finds the library in the scratch folder: its database is written before the core's first call.
class Library {
 public:
  Library() : folder_("minutari-library-search-bench") {
    setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
    const std::filesystem::path library = folder_.path() / "Minutari";
    std::filesystem::create_directories(library);
    auto connection = minutari::bench::bulk_connection(library / "db.sqlite");
    minutari::bench::BulkTranscripts transcripts(connection);
    for (int m = 0; m < meeting_count; ++m) {
      const std::string id = fmt::format("{:08x}-0000-4000-8000-{:012x}", m, m);
      transcripts.meeting(id, 1'700'000'000 + int64_t{m} * 3600);
      for (int s = 0; s < segments_per_meeting; ++s) {
        transcripts.segment(id, s * 5000, s * 5000 + 4500, s % 3 == 0 ? "Me" : fmt::format("Speaker {}", 1 + (s + m) % 4),
                            fmt::format("Line {} of meeting {}: we should check the numbers before Friday.", s, m));
      }
    }
    transcripts.commit();
  }

 private:
  minutari::bench::ScratchFolder folder_;
};

LibraryModel& model() {
  static int argc = 1;
  static char name[] = "library_search_bench";
  static char* argv[] = {name, nullptr};
  static QCoreApplication application(argc, argv);
  static Library library;
  static LibraryModel instance;
  return instance;
}

void BM_refreshMeetings(benchmark::State& state) {
  LibraryModel& library = model();
  library.refreshMeetings();
  for (auto _ : state) library.refreshMeetings();
  state.counters["listed"] = static_cast<double>(library.list().meetings().size());
}
BENCHMARK(BM_refreshMeetings)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Every prefix of the query is one keystroke; reports the mean and the slowest keystroke.
void BM_runSearch_per_keystroke(benchmark::State& state) {
  LibraryModel& library = model();
  const QString typed = QStringLiteral("check the numbers");
  double total = 0;
  double slowest = 0;
  for (auto _ : state) {
    for (qsizetype length = 1; length <= typed.size(); ++length) {
      library.search().setSearchQuery(typed.left(length));
      const double took = minutari::bench::seconds([&] { library.search().runSearch(); });
      total += took;
      slowest = std::max(slowest, took);
    }
  }
  state.counters["groups"] = static_cast<double>(library.search().searchGroups().size());
  state.counters["mean_ms_per_keystroke"] = 1000.0 * total / static_cast<double>(state.iterations() * typed.size());
  state.counters["slowest_keystroke_ms"] = 1000.0 * slowest;
}
BENCHMARK(BM_runSearch_per_keystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
