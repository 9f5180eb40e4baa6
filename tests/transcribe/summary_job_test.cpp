#include "core/db/meeting_work.hpp"
#include "core/interface/transcription.hpp"
#include "core/log.hpp"
#include "core/transcribe/state.hpp"
#include "core/transcribe/summary_job.hpp"

#include "tests/support/env.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/scripted_summaries.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace minutari::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;
using ::testing::Not;
using transcribe::run_summarize_only;

class SummaryJob : public ::testing::Test {
 protected:
  void SetUp() override { log::init_logging(); }
  ScopedEnv filter{"MINUTARI_LOG", std::nullopt};
  ScopedEnv no_colour{"NO_COLOR", "1"};
  ScriptedSummaries summaries;
};

TEST_F(SummaryJob, EachCallFillsItsOwnBandOfTheProgress) {
  summaries.fractions = {-1.0f, NAN, 0.5f, 2.0f};
  transcribe::set_stage(transcribe::stage_preparing);
  ASSERT_TRUE(run_summarize_only("m-1", summaries));

  EXPECT_THAT(summaries.calls(), ElementsAre("summary m-1", "speakers m-1", "categories m-1"));
  EXPECT_THAT(summaries.progress_seen(),
              ElementsAre(FloatEq(0.0f), FloatEq(0.0f), FloatEq(0.4f), FloatEq(0.8f),    // summary
                          FloatEq(0.8f), FloatEq(0.8f), FloatEq(0.85f), FloatEq(0.9f),   // speaker names
                          FloatEq(0.9f), FloatEq(0.9f), FloatEq(0.95f), FloatEq(1.0f)));  // categories
  EXPECT_EQ(transcribe::stage(), transcribe::stage_summary);
  EXPECT_EQ(transcribe::progress(), 1.0f);
}

TEST_F(SummaryJob, SuggestionFailuresAreOnlyWarnings) {
  summaries.speakers = std::unexpected(Error("timed out").context("speaker id completion"));
  summaries.categories = std::unexpected(Error("no tags").context("list tags for categorize"));
  CapturedStdout out;
  EXPECT_TRUE(run_summarize_only("m-2", summaries));
  EXPECT_THAT(summaries.calls(), ElementsAre("summary m-2", "speakers m-2", "categories m-2"));
  EXPECT_THAT(out.text(), HasSubstr(" WARN minutari_core::transcribe::worker: speaker id skipped for m-2: "
                                    "speaker id completion: timed out\n"));
  EXPECT_THAT(out.text(), HasSubstr(" WARN minutari_core::transcribe::worker: categorize skipped for m-2: "
                                    "list tags for categorize: no tags\n"));
}

TEST_F(SummaryJob, SuggestionCountsAreLoggedWhenThereAreAny) {
  summaries.speakers = 3u;
  CapturedStdout out;
  EXPECT_TRUE(run_summarize_only("m-3", summaries));
  EXPECT_THAT(out.text(), HasSubstr(" INFO minutari_core::transcribe::worker: speaker id: 3 suggestions for m-3\n"));
  EXPECT_THAT(out.text(), Not(HasSubstr("categorize")));
}

TEST_F(SummaryJob, FailedSummaryEndsTheJobBeforeAnySuggestion) {
  summaries.summary = std::unexpected(Error("meeting has no segments to summarize"));
  summaries.fractions = {0.5f};
  const auto outcome = run_summarize_only("m-4", summaries);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().text(), "meeting has no segments to summarize");
  EXPECT_THAT(summaries.calls(), ElementsAre("summary m-4"));
  EXPECT_FLOAT_EQ(transcribe::progress(), 0.4f);
}

// Each step's failure stays on the meeting, named with its step, until that same step next succeeds; a step
// that did not run keeps what it had.
TEST_F(SummaryJob, EachStepKeepsItsLastFailureUntilItNextSucceeds) {
  LibraryHome library;
  ASSERT_TRUE(library.database().insert_meeting("m-5", 1, "Weekly", "s", "done"));
  const auto shown = [](std::string_view operation) { return interface::library_follow_up_failure("m-5", operation); };
  namespace operation = db::follow_up_operation;
  const Error refused = Error("HTTP 500 Internal Server Error: model failed to load").context("Local server at http://l");

  struct Round {
    Status summary;
    Result<unsigned> speakers;
    Result<unsigned> categories;
    std::string summary_shown, speakers_shown, categories_shown;
  };
  const std::vector<Round> rounds{
      {std::unexpected(refused), 0u, 0u,
       "Summary failed: Local server at http://l: HTTP 500 Internal Server Error: model failed to load", "", ""},
      {{}, std::unexpected(refused), std::unexpected(Error("timed out")), "",
       "Speaker naming failed: Local server at http://l: HTTP 500 Internal Server Error: model failed to load",
       "Category suggestions failed: timed out"},
      // The summary fails again: the suggestions are not asked, and keep what they had.
      {std::unexpected(Error("no reply")), 2u, 2u, "Summary failed: no reply",
       "Speaker naming failed: Local server at http://l: HTTP 500 Internal Server Error: model failed to load",
       "Category suggestions failed: timed out"},
      {{}, 2u, std::unexpected(Error("HTTP 404")), "", "", "Category suggestions failed: HTTP 404"},
  };
  for (std::size_t i = 0; i < rounds.size(); ++i) {
    SCOPED_TRACE(i);
    summaries.summary = rounds[i].summary;
    summaries.speakers = rounds[i].speakers;
    summaries.categories = rounds[i].categories;
    std::ignore = run_summarize_only("m-5", summaries);
    EXPECT_EQ(shown(operation::summary), rounds[i].summary_shown);
    EXPECT_EQ(shown(operation::speaker_naming), rounds[i].speakers_shown);
    EXPECT_EQ(shown(operation::categorizing), rounds[i].categories_shown);
  }

  // A job for a meeting that is gone keeps nothing; a meeting's deletion takes its failures along.
  summaries.summary = std::unexpected(Error("no reply"));
  std::ignore = run_summarize_only("ghost", summaries);
  EXPECT_EQ(interface::library_follow_up_failure("ghost", operation::summary), "");
  ASSERT_TRUE(library.database().delete_meeting("m-5"));
  ASSERT_TRUE(library.database().insert_meeting("m-5", 1, "Weekly", "s", "done"));
  EXPECT_EQ(shown(operation::categorizing), "");
}

}  // namespace
}  // namespace minutari::test
