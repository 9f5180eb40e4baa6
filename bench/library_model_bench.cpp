// The library window's list refresh over a library of 10,000 finished meetings in 500 folders: the 200
// newest meetings turned into the model's values, and the sidebar counts with each folder's subfolders
// rolled up. Times are per refresh in ms; "target_ms" is the library list's 100 ms target and "of_target"
// the share of it used.
#include "app/library/LibraryModel.h"
#include "app/library/LibraryReads.h"
#include "bench/library_fixture.hpp"

#include <fmt/format.h>

#include <QtGlobal>

namespace {

using namespace minutari;

constexpr int meetingCount = 10'000;
constexpr int folderCount = 500;
constexpr int topLevelFolders = 50;
constexpr double targetMs = 100.0;

// The library lives where the core looks for it: under XDG_DATA_HOME of this process.
class Library {
 public:
  Library() : home_("minutari-library-model-bench") {
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(home_.path().string()));
    const auto folder = home_.path() / "Minutari";
    std::filesystem::create_directories(folder);
    auto connection = bench::bulk_connection(folder / "db.sqlite");
    bench::BulkTranscripts writer(connection);
    for (int m = 0; m < meetingCount; ++m) {
      writer.meeting(fmt::format("{:08x}-0000-4000-8000-{:012x}", m, m), 1'700'000'000 + int64_t{m} * 3600);
    }
    writer.commit();
    // 50 top-level folders, each holding nine of the others.
    std::string folders;
    for (int f = 1; f <= folderCount; ++f) {
      const std::string parent = f <= topLevelFolders ? "NULL" : std::to_string((f - 1) % topLevelFolders + 1);
      folders += fmt::format("INSERT INTO folders (id, name, parent_id) VALUES ({}, 'Folder {}', {});", f, f, parent);
    }
    bench::ok(connection.execute_batch(folders));
    bench::ok(connection.execute_batch(fmt::format("UPDATE meetings SET folder_id = (rowid % {}) + 1;", folderCount)));
  }

 private:
  bench::ScratchFolder home_;
};

Library& library() {
  static Library shared;
  return shared;
}

// Runs `refresh` once per iteration and puts its time beside the target.
template <class Refresh>
void timeAgainstTarget(benchmark::State& state, Refresh refresh) {
  const double seconds = bench::seconds([&] {
    for (auto _ : state) refresh();
  });
  const double ms = seconds * 1000.0 / static_cast<double>(state.iterations());
  state.counters["ms"] = ms;
  state.counters["target_ms"] = targetMs;
  state.counters["of_target"] = ms / targetMs;
}

void BM_ConvertNewest200Meetings(benchmark::State& state) {
  library();
  timeAgainstTarget(state, [&] {
    auto meetings = app::materializeMeetings(ffi::library_list_meetings(200));
    if (meetings.size() != 200) state.SkipWithError("the library holds fewer meetings");
    benchmark::DoNotOptimize(meetings);
  });
}
BENCHMARK(BM_ConvertNewest200Meetings)->Unit(benchmark::kMillisecond);

void BM_RefreshCounts(benchmark::State& state) {
  library();
  app::LibraryModel model;
  model.catalog().refreshAllFolders();
  if (model.catalog().allFolders().size() != folderCount) state.SkipWithError("folders missing");
  timeAgainstTarget(state, [&] { model.catalog().refreshCounts(); });
  if (model.catalog().allCount() != meetingCount) state.SkipWithError("counts wrong");
}
BENCHMARK(BM_RefreshCounts)->Unit(benchmark::kMillisecond);

void BM_ListRefreshConvertAndCount(benchmark::State& state) {
  library();
  app::LibraryModel model;
  model.catalog().refreshAllFolders();
  timeAgainstTarget(state, [&] {
    benchmark::DoNotOptimize(app::materializeMeetings(ffi::library_list_meetings(200)));
    model.catalog().refreshCounts();
  });
}
BENCHMARK(BM_ListRefreshConvertAndCount)->Unit(benchmark::kMillisecond);

}  // namespace
