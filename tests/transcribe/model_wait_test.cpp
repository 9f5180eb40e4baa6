#include "core/db/db.hpp"
#include "core/models/whisper_variants.hpp"
#include "core/summarize/services.hpp"
#include "core/transcribe/pending_work.hpp"
#include "core/transcribe/state.hpp"
#include "core/transcribe/worker.hpp"
#include "tests/support/env.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/process_library.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace minutari::transcribe {
namespace {

// The process's worker whose transcriptions make sure of the Whisper model first, as the pipeline does, and
// fail their own way for the meeting "broken"; the chosen variant has every file but its token table, which
// the loopback host may serve. The models folder is the process's library's: each case leaves it as it was.
class ModelWait : public ::testing::Test {
 protected:
  void SetUp() override {
    test::place_model_file(spec.encoder);
    test::place_model_file(spec.decoder);
    set_jobs({.transcribe =
                  [this](const std::string& meeting_id) -> Status {
                    {
                      const std::lock_guard guard(mutex);
                      ran.push_back(meeting_id);
                    }
                    if (auto ensured = models::ensure_variant(models::active_variant(), [](float) {}); !ensured) {
                      return ensured;
                    }
                    if (meeting_id == "broken") return fail("decode broken: not an Opus file");
                    return {};
                  },
              .summaries = summarize::services()});
  }
  void TearDown() override {
    for (const auto& file : models::files_of(spec)) test::remove_model_file(file);
  }

  std::vector<std::string> jobs_run() {
    const std::lock_guard guard(mutex);
    return ran;
  }
  bool settled_after(std::size_t jobs) {
    return test::wait_until([&] {
      return jobs_run().size() >= jobs && !meeting_in_pipeline(jobs_run().back()) &&
             (stage() == stage_done || stage() == stage_failed);
    });
  }

  test::ModelHost host;
  test::ScopedEnv host_env{"MINUTARI_MODEL_BASE_URL", host.base_url()};
  test::ProcessLibrary library;
  const models::WhisperModelSpec& spec = models::whisper_spec(models::active_variant());
  std::mutex mutex;
  std::vector<std::string> ran;
};

TEST_F(ModelWait, AMeetingThatFailedForWantOfItsModelRunsAgainOnceADownloadBringsIt) {
  ASSERT_TRUE(transcribe_meeting("first"));
  ASSERT_TRUE(settled_after(1));
  EXPECT_EQ(stage(), stage_failed);

  test::serve_model_file(host, spec.tokens);
  ASSERT_TRUE(models::start_variant_download(models::active_variant()));
  ASSERT_TRUE(test::wait_until([&] { return jobs_run().size() == 2; }));
  ASSERT_TRUE(settled_after(2));
  EXPECT_EQ(stage(), stage_done);

  // A failure of its own, with the model on disk, waits for nothing: the next job's model check brings back
  // no one.
  ASSERT_TRUE(transcribe_meeting("broken"));
  ASSERT_TRUE(settled_after(3));
  ASSERT_TRUE(transcribe_meeting("later"));
  ASSERT_TRUE(settled_after(4));
  EXPECT_EQ(jobs_run(), (std::vector<std::string>{"first", "first", "broken", "later"}));
}

// The library's work rows, "<meeting>:<kind>" in the order they were added.
std::vector<std::string> pendingWork(db::Db& db) {
  std::vector<std::string> jobs;
  for (const auto& job : db.pending_jobs().value_or(std::vector<db::PendingJob>{})) jobs.push_back(job.meeting_id + ":" + job.kind);
  return jobs;
}

// The wait outlives the process: the library keeps it, and the next start waits on, or queues the meeting at
// once when the model came meanwhile.
TEST_F(ModelWait, AMeetingWaitingForItsModelStillWaitsAfterARestart) {
  db::Db* db = &library.database();
  for (const char* id : {"first", "left", "later"}) ASSERT_TRUE(library.add_meeting(id, 1, "m", "s"));
  ASSERT_TRUE(transcribe_meeting("first"));
  ASSERT_TRUE(settled_after(1));
  EXPECT_EQ(pendingWork(*db), std::vector<std::string>{"first:model_wait"});
  EXPECT_TRUE(db->meeting_notes("first")->transcribe_error.has_value());

  // What a run killed while "left" waited left behind; this start waits for the model with it.
  ASSERT_TRUE(db->add_pending_job("left", db::pending_kind::model_wait));
  EXPECT_TRUE(resume_interrupted_work().empty());
  EXPECT_EQ(pendingWork(*db), (std::vector<std::string>{"first:model_wait", "left:model_wait"}));

  test::serve_model_file(host, spec.tokens);
  ASSERT_TRUE(models::start_variant_download(models::active_variant()));
  ASSERT_TRUE(test::wait_until([&] { return jobs_run().size() == 3; }));
  ASSERT_TRUE(settled_after(3));
  EXPECT_EQ(jobs_run(), (std::vector<std::string>{"first", "first", "left"}));
  EXPECT_EQ(pendingWork(*db), (std::vector<std::string>{"first:follow_up", "left:follow_up"}));

  // Left waiting by a run that ended before the model came: queued at once.
  ASSERT_TRUE(db->add_pending_job("later", db::pending_kind::model_wait));
  (void)resume_interrupted_work();
  ASSERT_TRUE(test::wait_until([&] { return jobs_run().size() == 4; }));
  ASSERT_TRUE(settled_after(4));
  EXPECT_EQ(jobs_run().back(), "later");
  EXPECT_EQ(pendingWork(*db), (std::vector<std::string>{"first:follow_up", "left:follow_up", "later:follow_up"}));
}

}  // namespace
}  // namespace minutari::transcribe
