#include "core/search/semantic.hpp"

#include "tests/search/semantic_library.hpp"
#include "tests/support/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace minutari::search {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;

using MeaningSearch = test::SemanticLibrary;

std::vector<int64_t> ids_of(const std::vector<db::SemanticSearchHit>& hits) {
  std::vector<int64_t> ids;
  for (const auto& hit : hits) ids.push_back(hit.segment_id);
  return ids;
}

TEST_F(MeaningSearch, ABlankQueryFindsNothingWithoutAskingTheModel) {
  test::remove_model_file(models::text_embedding_model.file);
  const auto hits = semantic_search(" \n\t\u00a0", 10);
  ASSERT_TRUE(hits) << hits.error().text();
  EXPECT_TRUE(hits->empty());
}

TEST_F(MeaningSearch, NothingRunsUnlessTheModelIsReady) {
  add_meeting("m", 1);
  const auto expect_refused = [] {
    EXPECT_EQ(semantic_search("budget", 10).error().text(), "embedding model not downloaded");
    EXPECT_EQ(index_meeting_embeddings("m").error().text(), "embedding model not on disk");
  };
  test::ModelHost host;
  const test::ScopedEnv host_env("MINUTARI_MODEL_BASE_URL", host.base_url());
  const auto& file = models::text_embedding_model.file;
  test::remove_model_file(file);
  expect_refused();

  // A download of it runs, then fails (cut short once let go); the file that appears meanwhile is not trusted.
  host.serve(models::remote_path(file), {.size = file.floor + 1, .cut_at = 10});
  host.hold();
  std::thread download([] { EXPECT_FALSE(embed::ensure_model_on_disk()); });
  ASSERT_TRUE(test::wait_until([&] { return host.requests(models::remote_path(file)) == 1; }));
  test::place_model_file(file);
  expect_refused();
  host.release();
  download.join();
  ASSERT_EQ(embed::model_status(), models::variant_failed);
  expect_refused();
  EXPECT_EQ(embedded(), 0);
}

TEST_F(MeaningSearch, HitsFromTheMinimumScoreUpBestFirstOfThisModelOnly) {
  const auto ids = add_meeting("m", 6);
  const auto store = [&](int64_t id, std::string_view model, std::vector<float> vector) {
    ASSERT_TRUE(db().insert_segment_embedding(id, model, vector));
  };
  auto at_minimum = axis(1);
  at_minimum[0] = 0.8F;  // exactly the minimum against the query along axis 0
  at_minimum[1] = 0.6F;
  auto just_below = axis(1);
  just_below[0] = std::nextafter(0.8F, 0.0F);
  auto close = axis(1);
  close[0] = 0.9F;
  store(ids[0], "multilingual-e5-small", at_minimum);
  store(ids[1], "multilingual-e5-small", just_below);
  store(ids[2], "multilingual-e5-small", axis(0));
  store(ids[3], "another-model", axis(0));
  store(ids[4], "multilingual-e5-small", {1.0F, 0.0F});
  store(ids[5], "multilingual-e5-small", close);

  library_.embedding(axis(0));
  const auto hits = semantic_search("  budget  ", 10).value();
  EXPECT_EQ(library_.last_embed_request().text, "query: budget");
  EXPECT_THAT(ids_of(hits), ElementsAre(ids[2], ids[5], ids[0]));
  EXPECT_EQ(hits.back().score, minimum_score);
  EXPECT_THAT(hits.front(), AllOf(Field(&db::SemanticSearchHit::meeting_id, "m"),
                                  Field(&db::SemanticSearchHit::text, "m 2"),
                                  Field(&db::SemanticSearchHit::speaker, "Speaker 1"),
                                  Field(&db::SemanticSearchHit::start_ms, 2'000)));

  library_.embedding(axis(0));
  EXPECT_THAT(ids_of(semantic_search("budget", 1).value()), ElementsAre(ids[2]));
  library_.embedding(axis(0));
  EXPECT_TRUE(semantic_search("budget", 0).value().empty());
}

TEST_F(MeaningSearch, TheEmbeddingsFailureIsTheSearchesFailure) {
  library_.embedding(1, {}, "no model");
  EXPECT_EQ(semantic_search("budget", 10).error().text(), "local-llm embed: no model");
}

TEST_F(MeaningSearch, IndexingAgainKeepsOneVectorPerSegment) {
  const auto ids = add_meeting("m", 3);
  add_meeting("other", 2);
  script_embeddings(3);
  ASSERT_TRUE(index_meeting_embeddings("m"));
  EXPECT_EQ(library_.last_embed_request().text, "passage: m 2");
  script_embeddings(3);
  ASSERT_TRUE(index_meeting_embeddings("m"));
  EXPECT_EQ(embedded(), 3);
  EXPECT_THAT(db().segment_ids_without_embedding("multilingual-e5-small", -1).value(),
              ElementsAre(Field(&db::UnembeddedSegment::text, "other 0"), Field(&db::UnembeddedSegment::text, "other 1")));

  EXPECT_TRUE(index_meeting_embeddings("no such meeting"));
  EXPECT_EQ(embedded(), 3);
}

TEST_F(MeaningSearch, AFailureEndsIndexingAndKeepsTheVectorsBeforeIt) {
  add_meeting("m", 4);
  script_embeddings(2);
  library_.embedding(1, {}, "too long");
  const auto indexed = index_meeting_embeddings("m");
  ASSERT_FALSE(indexed);
  EXPECT_EQ(indexed.error().text(), "local-llm embed: too long");
  EXPECT_EQ(embedded(), 2);
}

}  // namespace
}  // namespace minutari::search
