// Semantic search over 100,000 stored 384-component unit vectors, as the application runs it (30 hits, minimum
// score 0.8). The reference is the same scoring as a plain scan over the same vectors held in memory; the
// `ratio` benchmark times both alternately in one loop and reports database time ÷ in-memory time (target:
// at most 1.3; 3.1 while the store read every vector from SQLite on each query). Target for the search
// itself: p50 under 150 ms. `peak_memory_mb` is the process's peak resident size after the searches, with the
// library's vectors held in memory twice: once by the store, once by the reference.
#include "bench/library_fixture.hpp"
#include "core/db/embedding.hpp"

#include <fmt/format.h>

#include <sys/resource.h>

#include <chrono>
#include <random>

namespace {

using namespace minutari;
using bench::ok;

constexpr int vector_count = 100'000;
constexpr int segments_per_meeting = 100;
constexpr std::size_t dimensions = 384;
constexpr std::string_view model = "multilingual-e5-small";
constexpr float min_score = 0.8F;

std::vector<float> unit_vector(std::mt19937& random) {
  std::normal_distribution<float> component;
  std::vector<float> v(dimensions);
  float norm = 0;
  for (auto& x : v) {
    x = component(random);
    norm += x * x;
  }
  for (auto& x : v) x /= std::sqrt(norm);
  return v;
}

class Library {
 public:
  Library() : folder_("minutari-semantic-bench") {
    std::mt19937 random(11);
    query_ = unit_vector(random);
    vectors_.reserve(vector_count * dimensions);
    for (int i = 0; i < vector_count; ++i) {
      auto v = unit_vector(random);
      // One in a thousand close to the query, so the search has hits to sort.
      if (i % 1000 == 0) {
        for (std::size_t k = 0; k < dimensions; ++k) v[k] = 0.9F * query_[k] + 0.05F * v[k];
      }
      vectors_.insert(vectors_.end(), v.begin(), v.end());
    }
    fill();
    db_ = std::make_unique<db::Db>(ok(db::Db::open(file())));
  }

  db::Db& db() { return *db_; }
  const std::vector<float>& query() const { return query_; }

  // The reference: every in-memory vector scored the same way, the hits kept.
  std::size_t scan_in_memory() const {
    std::size_t hits = 0;
    for (std::size_t i = 0; i < vector_count; ++i) {
      float score = -0.0F;
      const float* stored = vectors_.data() + i * dimensions;
      for (std::size_t k = 0; k < dimensions; ++k) score += query_[k] * stored[k];
      if (score >= min_score) ++hits;
    }
    return hits;
  }

 private:
  std::filesystem::path file() const { return folder_.path() / "db.sqlite"; }

  void fill() {
    auto c = bench::bulk_connection(file());
    bench::BulkTranscripts writer(c);
    auto embedding =
        ok(c.prepare("INSERT INTO segment_embeddings (segment_id, dim, model, vec) VALUES (?1, ?2, ?3, ?4)"));
    std::string id;
    for (int i = 0; i < vector_count; ++i) {
      if (i % segments_per_meeting == 0) {
        id = fmt::format("{:08x}-0000-4000-8000-{:012x}", i, i);
        writer.meeting(id, 1'700'000'000 + int64_t{i});
      }
      const int64_t segment_id =
          writer.segment(id, i * 1000, i * 1000 + 900, "Me", fmt::format("Segment {}: the numbers before Friday.", i));
      const std::span<const float> v(vectors_.data() + static_cast<std::size_t>(i) * dimensions, dimensions);
      ok(embedding.bind(segment_id, static_cast<int64_t>(dimensions), model,
                        db::embedding_blob(v)));
      ok(embedding.run());
      embedding.reset();
    }
    writer.commit();
  }

  bench::ScratchFolder folder_;
  std::vector<float> query_;
  std::vector<float> vectors_;
  std::unique_ptr<db::Db> db_;
};

Library& library() {
  static Library instance;
  return instance;
}

void semantic_search(benchmark::State& state) {
  auto& lib = library();
  std::size_t hits = 0;
  for (auto _ : state) {
    auto found = ok(lib.db().semantic_search(lib.query(), model, 30, min_score));
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(semantic_search)->Apply([](auto* b) { bench::per_call_percentiles(b, 30); });

void in_memory_scan(benchmark::State& state) {
  auto& lib = library();
  for (auto _ : state) benchmark::DoNotOptimize(lib.scan_in_memory());
}
BENCHMARK(in_memory_scan)->Apply([](auto* b) { bench::per_call_percentiles(b, 30); });

// Both alternately, so that both see the same machine state; the figure is the ratio of their totals.
void ratio(benchmark::State& state) {
  using clock = std::chrono::steady_clock;
  auto& lib = library();
  clock::duration database{};
  clock::duration memory{};
  for (auto _ : state) {
    const auto start = clock::now();
    benchmark::DoNotOptimize(ok(lib.db().semantic_search(lib.query(), model, 30, min_score)));
    const auto middle = clock::now();
    benchmark::DoNotOptimize(lib.scan_in_memory());
    const auto end = clock::now();
    database += middle - start;
    memory += end - middle;
  }
  state.counters["database_ms"] =
      std::chrono::duration<double, std::milli>(database).count() / static_cast<double>(state.iterations());
  state.counters["in_memory_ms"] =
      std::chrono::duration<double, std::milli>(memory).count() / static_cast<double>(state.iterations());
  state.counters["ratio"] = std::chrono::duration<double>(database) / std::chrono::duration<double>(memory);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_memory_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(ratio)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
