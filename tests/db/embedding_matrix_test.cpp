// The in-memory vectors against a plain scan of the table, on randomised libraries changed in every way the
// store and other connections change them.
#include "core/db/embedding.hpp"
#include "tests/support/store_fixture.hpp"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace minutari::test {
namespace {

namespace sqlite = db::sqlite;

constexpr std::string_view model = "multilingual-e5-small";
constexpr std::size_t dimensions = 8;

struct Hit {
  int64_t segment_id;
  float score;
  bool operator==(const Hit&) const = default;
};

void PrintTo(const Hit& hit, std::ostream* out) { *out << hit.segment_id << "@" << hit.score; }

class EmbeddingMatrix : public StoreFixture {
 protected:
  EmbeddingMatrix() { add_meeting("m"); }

  std::vector<float> random_vector(std::size_t length = dimensions) {
    // Few distinct values, so that equal scores are common and their order is tested too.
    std::uniform_int_distribution<int> component(-2, 2);
    std::vector<float> vector(length);
    for (auto& value : vector) value = static_cast<float>(component(random_)) * 0.25F;
    return vector;
  }

  int64_t add_segment(const std::string& meeting = "m") {
    return ok(db_.insert_segment(meeting, 0, 1, std::nullopt, "text"));
  }

  // The reference: every row of the table in rowid order, skipped and scored as the search specifies.
  std::vector<Hit> scanned(const std::vector<float>& query, int64_t limit, float min_score) {
    auto c = raw();
    std::vector<Hit> hits;
    ok(c.each_row(
        "SELECT segment_id, dim, vec FROM segment_embeddings WHERE model = ?1 ORDER BY segment_id",
        [&](const sqlite::Statement& row) -> Result<bool> {
          const auto dim = row.column<int64_t>(1);
          const auto vec = row.blob_view(2);
          if (!dim || !vec || *dim <= 0 || vec->size() != static_cast<std::size_t>(*dim) * 4 ||
              vec->size() != query.size() * 4) {
            return true;
          }
          std::vector<float> stored;
          db::append_embedding(*vec, stored);
          const float score = db::embedding_score(query, stored.data());
          if (score >= min_score) hits.push_back({row.column<int64_t>(0).value(), score});
          return true;
        },
        model));
    std::ranges::stable_sort(hits, std::ranges::greater{}, &Hit::score);
    if (std::cmp_less(limit, hits.size())) hits.resize(static_cast<std::size_t>(std::max<int64_t>(limit, 0)));
    return hits;
  }

  std::vector<Hit> searched(const std::vector<float>& query, int64_t limit, float min_score) {
    return searched(db_, query, limit, min_score);
  }
  static std::vector<Hit> searched(db::Db& store, const std::vector<float>& query, int64_t limit, float min_score) {
    std::vector<Hit> hits;
    for (const auto& hit : ok(store.semantic_search(query, model, limit, min_score))) {
      hits.push_back({hit.segment_id, hit.score});
    }
    return hits;
  }

  // The best few and every hit, so that a wrong vector shows wherever it ranks.
  void expect_same_hits(int round) {
    for (int i = 0; i < 3; ++i) {
      const auto query = random_vector();
      for (int64_t limit : {20, 10'000}) {
        EXPECT_EQ(searched(query, limit, 0.0F), scanned(query, limit, 0.0F)) << "round " << round;
      }
    }
  }

  std::mt19937 random_{25};
  std::vector<int64_t> segments_;
};

// Opens a store on whose connection `commit` runs once, after `arm`, at the moment the store clears its record
// of its own changes to the vectors: after it has read them, before the search goes on.
class StoreWithCommitMidway {
 public:
  StoreWithCommitMidway(const std::filesystem::path& file, std::function<void()> commit) {
    commit_ = std::move(commit);
    // Watches every connection opened while registered, which is only the store's.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&watch));
    auto opened = db::Db::open(file);
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&watch));
    store_.emplace(ok(std::move(opened)));
  }
  ~StoreWithCommitMidway() { commit_ = nullptr; }

  db::Db& store() { return *store_; }
  void arm() { armed_ = true; }
  bool committed() const { return !armed_; }

 private:
  static int watch(sqlite3* connection, const char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(connection, SQLITE_TRACE_STMT, &on_statement, nullptr);
    return SQLITE_OK;
  }
  static int on_statement(unsigned, void*, void* statement, void*) {
    const std::string_view sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (armed_ && sql == "DELETE FROM temp.changed_embeddings") {
      armed_ = false;
      commit_();
    }
    return 0;
  }

  static inline std::function<void()> commit_;
  static inline bool armed_ = false;
  std::optional<db::Db> store_;
};

TEST_F(EmbeddingMatrix, GivesTheHitsOfAScanThroughInsertsReindexingDeletesAndOtherConnections) {
  for (int i = 0; i < 300; ++i) {
    segments_.push_back(add_segment());
    ok(db_.insert_segment_embedding(segments_.back(), model, random_vector()));
  }
  expect_same_hits(0);
  for (int round = 1; round <= 12; ++round) {
    std::uniform_int_distribution<std::size_t> pick(0, segments_.size() - 1);
    switch (round % 6) {
      case 0:  // new segments, indexed
        for (int i = 0; i < 20; ++i) {
          segments_.push_back(add_segment());
          ok(db_.insert_segment_embedding(segments_.back(), model, random_vector()));
        }
        break;
      case 1:  // re-indexed, some under another model or of another length
        for (int i = 0; i < 20; ++i) {
          const int64_t id = segments_[pick(random_)];
          if (i % 5 == 0) ok(db_.insert_segment_embedding(id, "other-model", random_vector()));
          else if (i % 5 == 1) ok(db_.insert_segment_embedding(id, model, random_vector(dimensions + 1)));
          else ok(db_.insert_segment_embedding(id, model, random_vector()));
        }
        break;
      case 2: {  // segments deleted, their vectors going with them, by another connection and through the store
        for (int i = 0; i < 10; ++i) {
          ok(raw().execute("DELETE FROM segments WHERE id = ?1", segments_[pick(random_)]));
        }
        const std::string gone = "gone " + std::to_string(round);
        add_meeting(gone);
        for (int i = 0; i < 10; ++i) {
          // Interleaved, so that the vectors kept after the deleted ones move up.
          ok(db_.insert_segment_embedding(add_segment(gone), model, random_vector()));
          segments_.push_back(add_segment());
          ok(db_.insert_segment_embedding(segments_.back(), model, random_vector()));
        }
        expect_same_hits(round);  // so that the matrix holds them
        EXPECT_EQ(ok(db_.delete_segments_for_meeting(gone)), 10U);
        break;
      }
      case 3: {  // another connection writes, including rows a scan skips
        auto c = raw();
        for (int i = 0; i < 10; ++i) {
          ok(c.execute("UPDATE segment_embeddings SET vec = ?2 WHERE segment_id = ?1", segments_[pick(random_)],
                       db::embedding_blob(random_vector())));
        }
        ok(c.execute("UPDATE segment_embeddings SET dim = 3 WHERE segment_id = ?1", segments_[pick(random_)]));
        break;
      }
      case 4:  // a whole transcript replaced
        ok(db_.replace_transcript("m", {}));
        segments_.clear();
        for (int i = 0; i < 50; ++i) {
          segments_.push_back(add_segment());
          ok(db_.insert_segment_embedding(segments_.back(), model, random_vector()));
        }
        break;
      case 5:  // changes rolled back leave the vectors as they were
        EXPECT_FALSE(db_.all_or_nothing([&]() -> Status {
          ok(db_.insert_segment_embedding(segments_[pick(random_)], model, random_vector()));
          return fail("undo");
        }));
        break;
    }
    expect_same_hits(round);
  }
}

TEST_F(EmbeddingMatrix, AnotherConnectionsCommitWhileOwnChangesAreTakenIsLoadedByTheNextSearch) {
  for (int i = 0; i < 20; ++i) {
    segments_.push_back(add_segment());
    ok(db_.insert_segment_embedding(segments_.back(), model, random_vector()));
  }
  auto other = raw();
  // Not a vector random_vector() makes: the changed row ranks first once loaded.
  const std::vector<float> changed(dimensions, 0.3F);
  StoreWithCommitMidway midway(file(), [&] {
    // Runs inside a callback from SQLite: nothing may be thrown through it.
    EXPECT_TRUE(other.execute("UPDATE segment_embeddings SET vec = ?2 WHERE segment_id = ?1", segments_[1],
                              db::embedding_blob(changed)));
  });
  auto& store = midway.store();
  searched(store, changed, 50, 0.0F);
  ok(store.insert_segment_embedding(segments_[0], model, random_vector()));
  midway.arm();
  searched(store, changed, 50, 0.0F);
  ASSERT_TRUE(midway.committed());
  EXPECT_EQ(searched(store, changed, 50, 0.0F), scanned(changed, 50, 0.0F));
}

}  // namespace
}  // namespace minutari::test
