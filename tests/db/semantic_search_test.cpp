#include "core/db/embedding.hpp"
#include "tests/support/store_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace minutari::test {
namespace {

namespace sqlite = db::sqlite;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr std::string_view model = "multilingual-e5-small";
const std::vector<float> query{1, 0, 0};

class SemanticSearch : public StoreFixture {
 protected:
  SemanticSearch() { add_meeting("m1"); }

  int64_t segment(std::string_view text) {
    next_start_ += 1000;
    auto id = db_.insert_segment("m1", next_start_, next_start_ + 500, "Me", text);
    EXPECT_TRUE(id) << id.error().text();
    return id.value_or(0);
  }
  // A segment whose stored vector scores `score` against `query`.
  int64_t scored(float score, std::string_view embedding_model = model) {
    const int64_t id = segment("scores " + std::to_string(score));
    auto stored = db_.insert_segment_embedding(id, embedding_model, std::vector<float>{score, 0, 0});
    EXPECT_TRUE(stored) << stored.error().text();
    return id;
  }
  // A segment with an embedding row written as given, bypassing the method's encoding.
  template <class Dim, class Vec>
  int64_t stored_raw(const Dim& dim, const Vec& vec) {
    const int64_t id = segment("raw");
    auto c = raw();
    auto inserted = c.execute("INSERT INTO segment_embeddings (segment_id, dim, model, vec) VALUES (?1, ?2, ?3, ?4)",
                              id, dim, model, vec);
    EXPECT_TRUE(inserted) << inserted.error().text();
    return id;
  }

  std::vector<int64_t> found(std::span<const float> q, int64_t limit, float min_score) {
    auto hits = db_.semantic_search(q, model, limit, min_score);
    EXPECT_TRUE(hits) << hits.error().text();
    std::vector<int64_t> ids;
    for (const auto& hit : hits.value_or(std::vector<db::SemanticSearchHit>{})) ids.push_back(hit.segment_id);
    return ids;
  }

  int64_t next_start_ = 0;
};

TEST_F(SemanticSearch, ThresholdOrderLimitAndModel) {
  const int64_t at_minimum = scored(0.8F);
  const int64_t below = scored(0.79F);
  const int64_t best = scored(0.95F);
  scored(std::numeric_limits<float>::quiet_NaN());
  scored(0.99F, "another-model");
  (void)below;
  EXPECT_THAT(found(query, 30, 0.8F), ElementsAre(best, at_minimum));
  EXPECT_THAT(found(query, 1, 0.8F), ElementsAre(best));
  EXPECT_THAT(found(query, 0, 0.8F), IsEmpty());
  EXPECT_THAT(found(query, -5, 0.8F), IsEmpty());

  auto hits = db_.semantic_search(query, model, 1, 0.8F).value();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].meeting_id, "m1");
  EXPECT_EQ(hits[0].speaker, "Me");
  EXPECT_EQ(hits[0].text, "scores 0.950000");
  EXPECT_EQ(hits[0].score, 0.95F);
}

TEST_F(SemanticSearch, EqualScoresKeepTheScanOrder) {
  // More ties than a sort handles by insertion, interleaved with other scores, so an unstable sort shows.
  std::vector<int64_t> ties;
  std::vector<int64_t> better;
  for (int i = 0; i < 40; ++i) {
    ties.push_back(scored(0.9F));
    if (i % 5 == 0) better.push_back(scored(0.91F + 0.001F * static_cast<float>(i)));
  }
  std::ranges::reverse(better);
  std::vector<int64_t> expected = better;
  expected.insert(expected.end(), ties.begin(), ties.end());
  EXPECT_THAT(found(query, 100, 0.5F), ElementsAreArray(expected));
}

TEST_F(SemanticSearch, RowsOfAnotherShapeAreSkippedWithoutReadingPastTheBlob) {
  const int64_t good = scored(0.9F);
  stored_raw(int64_t{3}, sqlite::Blob(16));                                  // blob longer than dim
  stored_raw(int64_t{4}, db::embedding_blob(std::vector<float>{1, 1, 1}));   // blob shorter than dim
  stored_raw(int64_t{4}, db::embedding_blob(std::vector<float>{1, 1, 1, 1}));  // longer than the query
  stored_raw(int64_t{0}, sqlite::Blob());                                    // empty
  stored_raw(int64_t{-3}, db::embedding_blob(std::vector<float>{1, 1, 1}));  // negative dim
  stored_raw(std::string("three"), db::embedding_blob(std::vector<float>{1, 1, 1}));  // dim as text
  stored_raw(int64_t{3}, std::string(12, 'x'));                                   // vec as text
  stored_raw(std::numeric_limits<int64_t>::max() / 2, sqlite::Blob(12));          // dim that overflows × 4
  EXPECT_THAT(found(query, 30, -1000), ElementsAre(good));
  // A query of another length than every stored vector finds nothing.
  EXPECT_THAT(found(std::vector<float>{1, 0}, 30, -1000), IsEmpty());
}

TEST_F(SemanticSearch, StoredVectorsDecodeAsLittleEndianFloats) {
  const int64_t id = segment("bytes");
  ASSERT_TRUE(db_.insert_segment_embedding(id, model, std::vector<float>{1.0F, -2.0F}));
  auto c = raw();
  auto blob = c.query_value<sqlite::Blob>("SELECT vec FROM segment_embeddings WHERE segment_id = ?1", id).value();
  const sqlite::Blob expected{std::byte{0x00}, std::byte{0x00}, std::byte{0x80}, std::byte{0x3F},
                              std::byte{0x00}, std::byte{0x00}, std::byte{0x00}, std::byte{0xC0}};
  EXPECT_EQ(blob, expected);
  EXPECT_EQ(c.query_value<int64_t>("SELECT dim FROM segment_embeddings WHERE segment_id = ?1", id).value(), 2);
  auto hits = db_.semantic_search(std::vector<float>{3.0F, 0.5F}, model, 1, -100).value();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].score, 2.0F);
}

TEST_F(SemanticSearch, ReplacingAnEmbeddingMovesTheCounts) {
  const int64_t first = segment("first");
  const int64_t second = segment("second");
  const int64_t third = segment("third");
  ASSERT_TRUE(db_.insert_segment_embedding(first, "a", query));
  ASSERT_TRUE(db_.insert_segment_embedding(second, "a", query));
  EXPECT_EQ(db_.count_embedded_segments("a").value(), 2);
  EXPECT_THAT(db_.segment_ids_without_embedding("a", 10).value(), ElementsAre(db::UnembeddedSegment{third, "third"}));

  ASSERT_TRUE(db_.insert_segment_embedding(first, "b", query));
  EXPECT_EQ(db_.count_embedded_segments("a").value(), 1);
  EXPECT_EQ(db_.count_embedded_segments("b").value(), 1);
  EXPECT_EQ(db_.count_segments().value(), 3);
  EXPECT_THAT(db_.segment_ids_without_embedding("a", -1).value(),
              ElementsAre(db::UnembeddedSegment{first, "first"}, db::UnembeddedSegment{third, "third"}));
  EXPECT_THAT(db_.segment_ids_without_embedding("a", 1).value(), ElementsAre(db::UnembeddedSegment{first, "first"}));

  auto orphan = db_.insert_segment_embedding(9999, "a", query);
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().text(), "insert segment embedding: FOREIGN KEY constraint failed");
}

// Damages the page holding one stored vector of a closed database: reading it makes SQLite fail mid-scan.
void damage_page_holding(const std::filesystem::path& file, float marker) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const sqlite::Blob pattern = db::embedding_blob(std::vector<float>(8, marker));
  const auto at = std::string_view(bytes).find(
      std::string_view(reinterpret_cast<const char*>(pattern.data()), pattern.size()));
  ASSERT_NE(at, std::string::npos);
  constexpr std::size_t page_size = 4096;  // SQLite's default
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(at / page_size * page_size));
  out.write("\xff\xff\xff\xff\xff\xff\xff\xff", 8);  // no valid b-tree page type
  ASSERT_TRUE(out.good());
}

TEST_F(SemanticSearch, AFailureWhileScanningIsReportedNotCutShort) {
  const auto file = dir_ / "damaged.sqlite";
  constexpr int rows = 200;
  {
    auto db = db::Db::open(file).value();
    ASSERT_TRUE(db.insert_meeting("m", 1, "/m.mic", "/m.sys", "done"));
    for (int i = 0; i < rows; ++i) {
      const int64_t id = db.insert_segment("m", i, i + 1, "Me", "text").value();
      ASSERT_TRUE(db.insert_segment_embedding(id, model, std::vector<float>(384, 1000.0F + static_cast<float>(i))));
    }
  }
  damage_page_holding(file, 1000.0F + rows / 2);
  auto db = db::Db::open(file).value();
  auto hits = db.semantic_search(std::vector<float>(384, 1.0F), model, 30, 0);
  ASSERT_FALSE(hits) << hits->size() << " hits";
  EXPECT_THAT(hits.error().text(), ::testing::StartsWith("semantic search: "));
}

}  // namespace
}  // namespace minutari::test
