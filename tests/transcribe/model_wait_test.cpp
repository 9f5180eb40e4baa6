#include "core/models/whisper_variants.hpp"
#include "core/summarize/services.hpp"
#include "core/transcribe/state.hpp"
#include "core/transcribe/worker.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace minutari::transcribe {
namespace {

// The process's worker whose transcriptions make sure of the Whisper model first, as the pipeline does, and
// fail their own way for the meeting "broken"; the chosen variant has every file but its token table.
class ModelWait : public ::testing::Test, protected test::ModelHome {
 protected:
  void SetUp() override {
    const auto& spec = models::whisper_spec(models::active_variant());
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

  std::mutex mutex;
  std::vector<std::string> ran;
};

TEST_F(ModelWait, AMeetingThatFailedForWantOfItsModelRunsAgainOnceADownloadBringsIt) {
  ASSERT_TRUE(transcribe_meeting("first"));
  ASSERT_TRUE(settled_after(1));
  EXPECT_EQ(stage(), stage_failed);

  test::serve_model_file(host, models::whisper_spec(models::active_variant()).tokens);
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

}  // namespace
}  // namespace minutari::transcribe
