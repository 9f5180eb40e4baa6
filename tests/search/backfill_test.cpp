#include "core/search/backfill.hpp"

#include "core/engines/local_llm.hpp"
#include "core/settings.hpp"
#include "tests/search/semantic_library.hpp"
#include "tests/support/env.hpp"
#include "tests/support/model_host.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace minutari::search::backfill {
namespace {

bool finished() {
  return test::wait_until([] { return status() != running; });
}

class SemanticBackfill : public test::SemanticLibrary {
 protected:
  // Embeds `count` segments of the given ids directly, as the indexing after a transcription would.
  void store_vectors(const std::vector<int64_t>& ids) {
    for (int64_t id : ids) ASSERT_TRUE(db().insert_segment_embedding(id, "multilingual-e5-small", axis(0)));
  }
};

TEST_F(SemanticBackfill, ProgressIsTheShareIndexedAndUnembeddableSegmentsArePassedOver) {
  const auto first = add_meeting("older", 100);
  add_meeting("newer", 100);
  store_vectors(first);

  // Held, the library keeps the job at its first embedding.
  engines::local_llm::Library* library = engines::local_llm::lib().value();
  std::unique_lock held(library->lock);
  ASSERT_TRUE(start_indexing());
  ASSERT_TRUE(test::wait_until([] { return progress() == 0.5F; }));
  ASSERT_TRUE(start_indexing()) << "a start while the job runs changes nothing";
  EXPECT_EQ(status(), running);
  EXPECT_EQ(progress(), 0.5F);
  // The first batch is embedded; the 36 segments after it get vectors of the wrong length.
  script_embeddings(64);
  held.unlock();
  ASSERT_TRUE(finished());
  EXPECT_EQ(status(), failed);
  EXPECT_EQ(last_error(), "36 segments could not be embedded: embedding dim 2 != expected 384 for multilingual-e5-small");
  EXPECT_EQ(progress(), 0.82F);
  EXPECT_EQ(embedded(), 164);

  held.lock();
  ASSERT_TRUE(start_indexing());
  EXPECT_EQ(status(), running);
  EXPECT_EQ(last_error(), "");
  script_embeddings(36);
  held.unlock();
  ASSERT_TRUE(finished());
  EXPECT_EQ(status(), done);
  EXPECT_EQ(progress(), 1.0F);
  EXPECT_EQ(embedded(), 200);
}

TEST_F(SemanticBackfill, EverySegmentAfterAnUnembeddableOneGetsItsVectorInLaterBatchesToo) {
  const auto ids = add_meeting("m", 150);
  const std::string unembeddable = "m 2";
  std::vector<std::string> asked;
  const auto embed = [&](std::string_view text) -> Result<std::vector<float>> {
    asked.emplace_back(text);
    if (text == unembeddable) return fail("too long");
    return axis(0);
  };
  const auto outcome = index_unembedded(db(), embed);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().text(), "1 segments could not be embedded: too long");
  EXPECT_EQ(asked.size(), ids.size()) << "each segment is tried once";
  EXPECT_EQ(embedded(), 149);
  const auto left = db().segment_ids_without_embedding("multilingual-e5-small", -1).value();
  ASSERT_EQ(left.size(), 1U);
  EXPECT_EQ(left.front().text, unembeddable);
}

TEST_F(SemanticBackfill, ALibraryWithoutSegmentsIsDoneAtOnce) {
  ASSERT_TRUE(start_indexing());
  ASSERT_TRUE(finished());
  EXPECT_EQ(status(), done);
  EXPECT_EQ(progress(), 1.0F);
}

TEST_F(SemanticBackfill, ResumesAtStartUpOnlyWhenOnWithTheModelAndSegmentsToIndex) {
  const auto ids = add_meeting("m", 2);
  maybe_resume_backfill();
  EXPECT_EQ(status(), idle) << "semantic search is off";

  ASSERT_TRUE(settings::set_semantic_search_enabled(true));
  test::remove_model_file(models::text_embedding_model.file);
  {
    // A download would reach this host.
    test::ModelHost host;
    test::ScopedEnv host_env{"MINUTARI_MODEL_BASE_URL", host.base_url()};
    maybe_resume_backfill();
    EXPECT_EQ(status(), idle) << "the model is never downloaded from here";
    EXPECT_EQ(host.requests(models::remote_path(models::text_embedding_model.file)), 0);
  }

  test::place_model_file(models::text_embedding_model.file);
  store_vectors(ids);
  maybe_resume_backfill();
  EXPECT_EQ(status(), idle) << "every segment has a vector";

  add_meeting("new", 1);
  script_embeddings(1);
  maybe_resume_backfill();
  ASSERT_TRUE(finished());
  EXPECT_EQ(status(), done);
  EXPECT_EQ(embedded(), 3);
}

class BackfillDownload : public ::testing::Test, protected test::ModelHome {};

TEST_F(BackfillDownload, AFailedModelDownloadFailsTheJob) {
  ASSERT_TRUE(start_indexing());
  ASSERT_TRUE(finished());
  EXPECT_EQ(status(), failed);
  EXPECT_TRUE(last_error().starts_with("download multilingual-e5-small-q8_0: ")) << last_error();
  EXPECT_EQ(embed::model_status(), models::variant_failed);
}

}  // namespace
}  // namespace minutari::search::backfill
