// The keyword search of a reader (as the assistants' server reads) with search texts of 1,000, 16,000 and
// 32,000 words (about 180 KB at the top) over a library of 2,000 meetings of 30 segments, each once without a
// read budget and once within 2 s: through the interface, which refuses texts past its limit, against the
// database's own search, which takes any text. Then the longest text the interface takes, without and within a
// budget. "answer" is 0 for hits or none, 1 for the read budget's "interrupted", 2 for a refused text.
#include "bench/library_fixture.hpp"
#include "core/interface/library.hpp"
#include "core/interface/reader.hpp"

#include <fmt/format.h>

#include <array>
#include <random>

namespace {

using namespace minutari;

constexpr int meeting_count = 2'000;
constexpr int segments_per_meeting = 30;

constexpr std::array<std::string_view, 24> words{
    "we",    "should", "check", "the",  "numbers", "before", "friday", "and",  "then",   "talk",   "about", "it",
    "again", "with",   "team",  "next", "week",    "plan",   "review", "design", "notes", "budget", "today", "right"};

class Library {
 public:
  Library() : folder_("minutari-long-search-bench") {
    setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
    const std::filesystem::path library = folder_.path() / "Minutari";
    std::filesystem::create_directories(library);
    auto connection = bench::bulk_connection(library / "db.sqlite");
    bench::BulkTranscripts transcripts(connection);
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
    for (int m = 0; m < meeting_count; ++m) {
      const std::string id = fmt::format("{:08x}-0000-4000-8000-{:012x}", m, m);
      transcripts.meeting(id, 1'700'000'000 + int64_t{m} * 3600);
      for (int s = 0; s < segments_per_meeting; ++s) {
        std::string text;
        for (int w = 0; w < 12; ++w) text.append(words[word(random)]).append(" ");
        transcripts.segment(id, s * 5000, s * 5000 + 4500, "Me", text);
      }
    }
    transcripts.commit();
    // As the assistants' server reads it: only such a reader keeps to a read budget.
    if (const auto opened = interface::library_open_read_only(false); !opened.ok) throw std::runtime_error(opened.message);
  }

 private:
  bench::ScratchFolder folder_;
};

// `count` words of the library's own, so that every one of them is in the index.
std::string search_text(std::size_t count) {
  std::mt19937 random(static_cast<unsigned>(count));
  std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
  std::string text;
  for (std::size_t w = 0; w < count; ++w) {
    if (w > 0) text += ' ';
    text += words[word(random)];
  }
  return text;
}

// The library's words up to exactly the longest search text.
std::string search_text_at_limit() {
  std::string text = search_text(interface::search_text_limit_bytes);
  text.resize(interface::search_text_limit_bytes);
  while (text.back() != ' ') text.pop_back();
  text.resize(interface::search_text_limit_bytes, ' ');
  return text;
}

// What a search answered: 0 hits or none, 1 the read budget's "interrupted", 2 any other failure (a text
// refused for its length).
int answer_of(const std::optional<std::string>& failure) { return !failure ? 0 : *failure == "interrupted" ? 1 : 2; }

// Hits or a failure's innermost words.
using Answer = std::optional<std::string>;

// One search of `text` within `budget_ms` (none when negative).
template <class Search>
void measure(benchmark::State& state, const std::string& text, int64_t budget_ms, Search search) {
  static Library library;
  int answer = 0;
  for (auto _ : state) {
    interface::library_limit_reads(budget_ms);
    const Answer failure = search(text);
    interface::library_limit_reads(-1);
    answer = answer_of(failure);
  }
  state.counters["answer"] = answer;
  state.counters["bytes"] = static_cast<double>(text.size());
}

// Through the interface, as the application and the assistants' server search.
void search(benchmark::State& state, std::string text, int64_t budget_ms) {
  measure(state, text, budget_ms, [](const std::string& query) {
    benchmark::DoNotOptimize(interface::library_search(query, 50));
    return interface::library_take_read_error();
  });
}

// The reference: the database's own search, which takes a text of any length, as the interface did before
// it had a limit.
void search_unlimited(benchmark::State& state, std::string text, int64_t budget_ms) {
  measure(state, text, budget_ms, [](const std::string& query) -> Answer {
    auto hits = db::try_db()->search_segments(query, 50);
    if (!hits) return hits.error().root();
    return std::nullopt;
  });
}

void once(::benchmark::internal::Benchmark* b) { b->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond); }

#define LONG_SEARCH(name, text)                                                     \
  BENCHMARK_CAPTURE(search_unlimited, name, text, -1)->Apply(once);                 \
  BENCHMARK_CAPTURE(search_unlimited, name##_budget_2s, text, 2'000)->Apply(once); \
  BENCHMARK_CAPTURE(search, name, text, -1)->Apply(once);                           \
  BENCHMARK_CAPTURE(search, name##_budget_2s, text, 2'000)->Apply(once)

LONG_SEARCH(words_1000, search_text(1'000));
LONG_SEARCH(words_16000, search_text(16'000));
LONG_SEARCH(words_32000, search_text(32'000));
// The longest text searched, and the same within a budget shorter than its search.
BENCHMARK_CAPTURE(search, at_limit, search_text_at_limit(), -1)->Apply(once);
BENCHMARK_CAPTURE(search, at_limit_budget_50ms, search_text_at_limit(), 50)->Apply(once);

}  // namespace
