// Meeting list and meeting search over a library of 10,000 meetings with 100 transcript segments each.
// Each benchmark runs in repetitions and reports the median time per call (target: under 20 ms).
#include "app/support/ProcessMemory.h"
#include "bench/library_fixture.hpp"

#include <fmt/format.h>

namespace {

using minutari::bench::ok;
using minutari::db::Db;

constexpr int meeting_count = 10'000;
constexpr int segments_per_meeting = 100;

class Library {
 public:
  Library() : folder_("minutari-db-bench") {
    fill();
    db_ = std::make_unique<Db>(ok(Db::open(file())));
  }
  Db& db() { return *db_; }

 private:
  std::filesystem::path file() const { return folder_.path() / "db.sqlite"; }

  // Meetings as the recorder leaves them: one in twenty failed, a few speakers each, a summary of a few
  // paragraphs; segments inserted through the full-text triggers, as the pipeline does.
  void fill() {
    namespace sqlite = minutari::db::sqlite;
    auto c = minutari::bench::bulk_connection(file());
    auto transaction = ok(sqlite::Transaction::begin(c));
    auto meeting = ok(c.prepare(
        "INSERT INTO meetings (id, started_at, ended_at, app_bundle_id, app_name, title, mic_path, sys_path, status, "
        "summary, summary_source) VALUES (?1, ?2, ?3, 'us.zoom.xos', 'Zoom', ?4, ?5, ?6, ?7, ?8, 'local')"));
    auto segment = ok(c.prepare(
        "INSERT INTO segments (meeting_id, start_ms, end_ms, speaker, text) VALUES (?1, ?2, ?3, ?4, ?5)"));
    const std::string summary_paragraph =
        "The team reviewed the quarterly roadmap, agreed on the release scope and assigned follow-ups for the "
        "design review. Risks around hiring and the data migration were discussed in detail. ";
    for (int m = 0; m < meeting_count; ++m) {
      const std::string id = fmt::format("{:08x}-0000-4000-8000-{:012x}", m, m);
      const int64_t start = 1'700'000'000 + int64_t{m} * 3600;
      std::string summary;
      for (int p = 0; p < 4; ++p) summary += summary_paragraph;
      ok(meeting.bind(id, start, start + 1800, fmt::format("Weekly sync {} with Team {}", m, m % 37),
                      "/library/audio/" + id + ".mic.opus", "/library/audio/" + id + ".sys.opus",
                      m % 20 == 0 ? "failed" : "done", summary));
      ok(meeting.run());
      meeting.reset();
      for (int s = 0; s < segments_per_meeting; ++s) {
        const std::string speaker = s % 3 == 0 ? "Me" : fmt::format("Speaker {}", 1 + (s + m) % 4);
        ok(segment.bind(id, s * 5000, s * 5000 + 4500, speaker,
                        fmt::format("Segment {} of meeting {}: we should check the numbers before Friday.", s, m)));
        ok(segment.run());
        segment.reset();
      }
    }
    ok(transaction.commit());
  }

  minutari::bench::ScratchFolder folder_;
  std::unique_ptr<Db> db_;
};

Library& library() {
  static Library instance;
  return instance;
}

void BM_list_recent_meetings(benchmark::State& state) {
  auto& db = library().db();
  for (auto _ : state) benchmark::DoNotOptimize(ok(db.list_recent_meetings(state.range(0))));
}

// The library list asks for 200; -1 lists all 10,000. Under glibc's default settings most of the unlimited
// list's time goes into handing its freed pages back to the system and faulting them in again.
BENCHMARK(BM_list_recent_meetings)->Arg(200)->Arg(-1)->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The same with the allocator settings the application starts with (target for the unlimited list: under
// 20 ms). Registered after every other benchmark here: the setting lasts for the rest of the process.
void BM_list_recent_meetings_app_allocator(benchmark::State& state) {
  static const bool applied = (minutari::app::keepFreedMemoryForReuse(), true);
  benchmark::DoNotOptimize(applied);
  BM_list_recent_meetings(state);
}

void search(benchmark::State& state, std::string_view query) {
  auto& db = library().db();
  std::size_t hits = 0;
  for (auto _ : state) {
    auto found = ok(db.search_meetings(query, 50));
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

// No match anywhere: every done meeting and every speaker label is read (the worst case).
BENCHMARK_CAPTURE(search, no_match, "zebra crossing")->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);
// Titles "Weekly sync 19", "190".."199", "1900"..: stops after 50 hits.
BENCHMARK_CAPTURE(search, title_prefix, "weekly sync 19")->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);
// A speaker label in every meeting: stops after 50 hits.
BENCHMARK_CAPTURE(search, common_speaker, "speaker 3")->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);
// A non-ASCII query takes the full Unicode lower-casing path for the query only.
BENCHMARK_CAPTURE(search, non_ascii, "ÄRGER")->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The first search after a change through the handle (target: under 20 ms; 183 ms while every change made
// it read all speaker labels again). The change itself, one summary update, is part of the measured time.
void search_after_change(benchmark::State& state) {
  auto& db = library().db();
  const auto newest = ok(db.list_recent_meetings(1));
  int round = 0;
  for (auto _ : state) {
    ok(db.set_meeting_summary(newest.front().id, fmt::format("summary {}", ++round), "bench"));
    benchmark::DoNotOptimize(ok(db.search_meetings("zebra crossing", 50)));
  }
}
BENCHMARK(search_after_change)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same after a change of the newest meeting's speaker labels, whose labels alone are read again.
void search_after_speaker_rename(benchmark::State& state) {
  auto& db = library().db();
  const auto newest = ok(db.list_recent_meetings(1));
  const auto segments = ok(db.list_segments(newest.front().id));
  std::string label = segments.front().speaker.value_or("");
  int round = 0;
  for (auto _ : state) {
    std::string renamed = fmt::format("Guest {}", ++round);
    ok(db.rename_speaker(newest.front().id, label, renamed));
    label = std::move(renamed);
    benchmark::DoNotOptimize(ok(db.search_meetings("zebra crossing", 50)));
  }
}
BENCHMARK(search_after_speaker_rename)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK(BM_list_recent_meetings_app_allocator)->Arg(200)->Arg(-1)->Unit(benchmark::kMillisecond)
    ->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
