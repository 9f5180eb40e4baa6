// Full-text search of transcript segments in a library of 1,000,000 segments (10,000 meetings of 100
// segments), each query asking for the 50 hits the application shows. Every call is one repetition; the
// p50 and p95 rows are the per-query figures (target: p95 under 50 ms).
#include "bench/library_fixture.hpp"

#include <fmt/format.h>

#include <array>
#include <random>

namespace {

using namespace minutari;
using bench::ok;

constexpr int meeting_count = 10'000;
constexpr int segments_per_meeting = 100;

// Filler words; the searched terms below are mixed in at known rates.
constexpr std::array<std::string_view, 40> filler{
    "we",    "should", "check",   "the",    "numbers", "before", "friday", "and",   "then",  "talk",
    "about", "it",     "again",   "with",   "team",    "maybe",  "next",   "week",  "plan",  "is",
    "good",  "but",    "i",       "think",  "that",    "our",    "users",  "need",  "more",  "time",
    "to",    "review", "design",  "notes",  "so",      "let's",  "move",   "on",    "today", "right"};

// Term, and one segment in how many carries it.
struct Term {
  std::string_view text;
  int one_in;
};
constexpr std::array<Term, 4> terms{{{"budget", 100}, {"roadmap", 1000}, {"kubernetes", 10'000}, {"follow-up", 200}}};

class Library {
 public:
  Library() : folder_("minutari-fts-bench") {
    fill();
    db_ = std::make_unique<db::Db>(ok(db::Db::open(file())));
  }
  db::Db& db() { return *db_; }

 private:
  std::filesystem::path file() const { return folder_.path() / "db.sqlite"; }

  void fill() {
    auto c = bench::bulk_connection(file());
    bench::BulkTranscripts writer(c);
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> word(0, filler.size() - 1);
    std::uniform_int_distribution<int> length(6, 18);
    for (int m = 0; m < meeting_count; ++m) {
      const std::string id = fmt::format("{:08x}-0000-4000-8000-{:012x}", m, m);
      writer.meeting(id, 1'700'000'000 + int64_t{m} * 3600);
      for (int s = 0; s < segments_per_meeting; ++s) {
        std::string text;
        for (int w = length(random); w > 0; --w) text.append(filler[word(random)]).append(" ");
        for (const auto& term : terms) {
          if (std::uniform_int_distribution<int>(1, term.one_in)(random) == 1) text.append(term.text).append(" ");
        }
        if (std::uniform_int_distribution<int>(1, 300)(random) == 1) text += "quarterly budget ";
        writer.segment(id, s * 5000, s * 5000 + 4500, s % 3 == 0 ? "Me" : "Speaker 1", text);
      }
    }
    writer.commit();
  }

  bench::ScratchFolder folder_;
  std::unique_ptr<db::Db> db_;
};

Library& library() {
  static Library instance;
  return instance;
}

void search(benchmark::State& state, std::string_view query) {
  auto& db = library().db();
  std::size_t hits = 0;
  for (auto _ : state) {
    auto found = ok(db.search_segments(query, 50));
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = static_cast<double>(hits);
}

constexpr int repetitions = 100;
// About 100, 1,000, 10,000 and 200,000 matching segments.
BENCHMARK_CAPTURE(search, rare_term, "kubernetes")->Apply([](auto* b) { bench::per_call_percentiles(b, repetitions); });
BENCHMARK_CAPTURE(search, uncommon_term, "roadmap")->Apply([](auto* b) { bench::per_call_percentiles(b, repetitions); });
BENCHMARK_CAPTURE(search, common_term, "budget")->Apply([](auto* b) { bench::per_call_percentiles(b, repetitions); });
BENCHMARK_CAPTURE(search, frequent_word, "friday")->Apply([](auto* b) { bench::per_call_percentiles(b, 20); });
BENCHMARK_CAPTURE(search, phrase, "\"quarterly budget\"")->Apply([](auto* b) {
  bench::per_call_percentiles(b, repetitions);
});
BENCHMARK_CAPTURE(search, prefix, "kube*")->Apply([](auto* b) { bench::per_call_percentiles(b, repetitions); });
// Not FTS5 syntax: fails once, then found as a phrase.
BENCHMARK_CAPTURE(search, retried_as_phrase, "follow-up")->Apply([](auto* b) {
  bench::per_call_percentiles(b, repetitions);
});

}  // namespace
