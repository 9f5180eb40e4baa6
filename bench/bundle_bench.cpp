// Bundle export and import of a one-hour meeting (microphone, system and echo-cancelled tracks of an hour
// each). Prints the throughput of both in MB/s of media, and their times against Info-ZIP's `zip -0` and
// `unzip` of the same three files, measured in the same run.
#include "core/db/db.hpp"
#include "core/paths.hpp"
#include "core/transfer/export.hpp"
#include "core/transfer/import.hpp"

#include "bench/scratch.hpp"
#include "bench/speech_track.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace minutari;
using bench::ok;
using bench::run;
using bench::seconds;

constexpr int seconds_of_audio = 3600;

void BM_BundleHour(benchmark::State& state) {
  bench::ScratchFolder scratch("minutari-bundle-bench");
  const fs::path& dir = scratch.path();
  const fs::path audio = dir / "audio";
  fs::create_directories(audio);
  const db::MeetingRow meeting{.id = "hour", .mic_path = (audio / "hour.mic.opus").string(),
                               .sys_path = (audio / "hour.sys.opus").string(), .status = "done"};
  bench::write_speech_track(meeting.mic_path, seconds_of_audio, 1);
  bench::write_speech_track(meeting.sys_path, seconds_of_audio, 2);
  fs::copy_file(meeting.mic_path, paths::clean_mic_path(meeting.mic_path));
  const std::vector<std::string> tracks{meeting.mic_path, meeting.sys_path,
                                        paths::clean_mic_path(meeting.mic_path).string()};
  double megabytes = 0;
  for (const auto& track : tracks) megabytes += static_cast<double>(fs::file_size(track)) / 1e6;

  auto db = ok(db::Db::open(dir / "db.sqlite"));
  ok(db.insert_full_meeting(meeting));
  const std::vector<std::string> ids{meeting.id};
  const fs::path bundle = dir / "hour.mnut";
  const fs::path reference = dir / "reference.zip";
  const fs::path unzipped = dir / "unzipped";
  const fs::path imported = dir / "imported";
  std::string zip_command = "cd '" + audio.string() + "' && zip -q -0 -X '" + reference.string() + "'";
  for (const auto& track : tracks) zip_command += " '" + fs::path(track).filename().string() + "'";
  const std::string unzip_command = "unzip -q -o '" + reference.string() + "' -d '" + unzipped.string() + "'";

  for (auto _ : state) {
    // Other work on the machine comes and goes: each side takes turns and keeps its best time.
    double export_time = 1e9, import_time = 1e9, zip_time = 1e9, unzip_time = 1e9;
    for (int round = 0; round < 3; ++round) {
      fs::remove(bundle);
      fs::remove(reference);
      fs::remove_all(unzipped);
      fs::remove_all(imported);
      fs::create_directories(imported);
      export_time = std::min(export_time, seconds([&] { ok(transfer::export_bundle(db, ids, bundle)); }));
      zip_time = std::min(zip_time, seconds([&] { run(zip_command); }));
      import_time = std::min(import_time, seconds([&] { ok(transfer::import_bundle(db, bundle, imported)); }));
      unzip_time = std::min(unzip_time, seconds([&] { run(unzip_command); }));
    }
    state.SetIterationTime(export_time + import_time);
    state.counters["media_MB"] = megabytes;
    state.counters["export_MB_per_s"] = megabytes / export_time;
    state.counters["zip_MB_per_s"] = megabytes / zip_time;
    state.counters["import_MB_per_s"] = megabytes / import_time;
    state.counters["unzip_MB_per_s"] = megabytes / unzip_time;
    state.counters["export_time_ratio_vs_zip"] = export_time / zip_time;
    state.counters["import_time_ratio_vs_unzip"] = import_time / unzip_time;
  }
}

BENCHMARK(BM_BundleHour)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
