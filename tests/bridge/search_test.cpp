// Semantic search, its switch, the text-embedding model and the background indexing through the wrappers.
#include "minutari_core.hpp"

#include "tests/bridge/live_handles.hpp"
#include "tests/search/semantic_library.hpp"
#include "core/settings.hpp"
#include "tests/support/env.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/store_fixture.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

namespace minutari::test {
namespace {

class SearchCallsTest : public SemanticLibrary {
 protected:
  void TearDown() override { EXPECT_EQ(bridge::live_handle_count(), 0U) << "handles left unreleased"; }

  static bool backfill_finished() {
    return wait_until([] { return ffi::semantic_backfill_status() != 1; });
  }
};

TEST_F(SearchCallsTest, HitsCrossWholeAndEveryFailureIsAnEmptyList) {
  const auto ids = add_meeting("m", 2);
  ok(db().insert_segment_embedding(ids[1], "multilingual-e5-small", axis(0)));
  library_.embedding(axis(0));
  const auto hits = ffi::library_semantic_search("budget", 10);
  ASSERT_EQ(hits.len(), 1);
  EXPECT_EQ(hits[0].meeting_id().toString(), "m");
  EXPECT_EQ(hits[0].segment_id(), ids[1]);
  EXPECT_EQ(hits[0].end_ms(), 1'900);
  EXPECT_EQ(hits[0].speaker().toString(), "Speaker 1");
  EXPECT_EQ(hits[0].text().toString(), "m 1");
  EXPECT_EQ(hits[0].score(), 1.0F);

  library_.embedding(1, {}, "out of memory");
  EXPECT_EQ(ffi::library_semantic_search("budget", 10).len(), 0);
  remove_model_file(models::text_embedding_model.file);
  EXPECT_EQ(ffi::library_semantic_search("budget", 10).len(), 0);
}

TEST_F(SearchCallsTest, TheModelsFileAsTheSettingsSeeIt) {
  EXPECT_EQ(ffi::embedding_model_status(), 2);
  EXPECT_EQ(ffi::embedding_model_progress(), 1.0F);
  EXPECT_EQ(ffi::embedding_model_size_bytes(), 131'953'504);
  EXPECT_EQ(ffi::embedding_model_last_error().toString(), "");
  place_model_file(models::text_embedding_model.file, -1);
  EXPECT_EQ(ffi::embedding_model_status(), 0);
  EXPECT_EQ(ffi::embedding_model_size_bytes(), 131'953'503);
}

TEST_F(SearchCallsTest, SwitchingOnStartsTheIndexingAndSwitchingOffOnlySaves) {
  add_meeting("m", 3);
  EXPECT_TRUE(ffi::settings_set_semantic_search_enabled(false).ok());
  EXPECT_FALSE(ffi::settings_semantic_search_enabled());
  EXPECT_EQ(ffi::semantic_backfill_status(), 0);

  script_embeddings(2);
  library_.embedding(1, {}, "too long");
  EXPECT_TRUE(ffi::settings_set_semantic_search_enabled(true).ok());
  EXPECT_TRUE(ffi::settings_semantic_search_enabled());
  ASSERT_TRUE(backfill_finished());
  EXPECT_EQ(ffi::semantic_backfill_status(), 3);
  EXPECT_EQ(ffi::semantic_backfill_last_error().toString(),
            "1 segments could not be embedded: local-llm embed: too long");
  EXPECT_FLOAT_EQ(ffi::semantic_backfill_progress(), 2.0F / 3.0F);

  script_embeddings(1);
  EXPECT_TRUE(ffi::embedding_model_start_download().ok());
  ASSERT_TRUE(backfill_finished());
  EXPECT_EQ(ffi::semantic_backfill_status(), 2);
  EXPECT_EQ(ffi::semantic_backfill_progress(), 1.0F);
  EXPECT_EQ(embedded(), 3);
}

TEST_F(SearchCallsTest, ThePrefetchFirstResumesTheIndexing) {
  add_meeting("m", 1);
  ok(settings::set_semantic_search_enabled(true));
  script_embeddings(1);
  // No Whisper model can be fetched here; the indexing starts all the same.
  const ModelHost host;
  const ScopedEnv host_env{"MINUTARI_MODEL_BASE_URL", host.base_url()};
  EXPECT_FALSE(ffi::model_prefetch_default().ok());
  ASSERT_TRUE(backfill_finished());
  EXPECT_EQ(ffi::semantic_backfill_status(), 2);
  EXPECT_EQ(embedded(), 1);
}

}  // namespace
}  // namespace minutari::test
