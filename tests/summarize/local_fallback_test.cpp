// Jobs on the local back end try the selected variant first and then the smaller downloaded ones.
#include "core/log.hpp"
#include "core/models/local_models.hpp"
#include "core/settings.hpp"
#include "core/summarize/categorize.hpp"
#include "core/summarize/meeting_summary.hpp"
#include "tests/support/env.hpp"
#include "tests/support/fake_local_llm.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/model_host.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/summary_library.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace minutari::summarize {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::HasSubstr;
namespace local_models = models::local_llm;

class LocalFallback : public ::testing::Test {
 protected:
  void SetUp() override {
    log::init_logging();
    library.add_meeting("m", {{"Me", "Shall we ship on Friday?"}, {"Speaker 1", "Yes, Friday."}});
    // The selected 3B model is not on disk and cannot be fetched; two smaller ones are.
    test::place_model_file(local_models::local_models[0].file);
    test::place_model_file(local_models::local_models[3].file);
    ASSERT_TRUE(settings::update([](settings::Settings& s) {
      s.summary_backend = settings::SummaryBackend::local;
      s.qwen_model = static_cast<settings::QwenModel>(1);
    }));
  }

  test::SummaryLibrary library;
  test::ModelHost host;
  test::ScopedEnv host_env{"MINUTARI_MODEL_BASE_URL", host.base_url()};
  test::ScopedEnv filter{"MINUTARI_LOG", std::nullopt};
  test::ScopedEnv no_colour{"NO_COLOR", "1"};
  test::FakeLocalLlm fake;
};

TEST_F(LocalFallback, TheFirstCandidateThatAnswersWritesTheSummaryAndEachFailureIsLogged) {
  fake.fail("out of memory");
  fake.reply(R"({"title": "", "summary": "Ship on Friday."})");
  std::vector<float> progress;
  test::CapturedStdout out;
  const auto result = summarize_meeting("m", [&](float f) { progress.push_back(f); });
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(library.home.meeting("m").summary_source, "local-gemma-3-1b-it-q4_k_m");
  ASSERT_EQ(fake.call_count(), 2);
  EXPECT_THAT(fake.call(0).model, HasSubstr("qwen2.5-1.5b"));
  EXPECT_EQ(fake.call(1).template_flag, 1U);
  // Each candidate reports from its own beginning.
  EXPECT_THAT(progress,
              ElementsAre(FloatEq(0.05F), FloatEq(0.1F), FloatEq(0.1425F), FloatEq(0.1425F), FloatEq(0.865F)));
  EXPECT_THAT(out.text(),
              HasSubstr("WARN minutari_core::summarize: local model qwen2.5-3b-instruct-q4_k_m unavailable: "));
  EXPECT_THAT(out.text(), HasSubstr("WARN minutari_core::summarize: local model qwen2.5-1.5b-instruct-q4_k_m failed: "
                                    "local-llm: out of memory\n"));
  EXPECT_THAT(out.text(), HasSubstr("WARN minutari_core::summarize: local model fell back: "
                                    "qwen2.5-3b-instruct-q4_k_m failed, used gemma-3-1b-it-q4_k_m\n"));
}

TEST_F(LocalFallback, WhenEveryCandidateFailsTheLastErrorIsReturnedUnderTheJobsContext) {
  fake.fail("out of memory");
  fake.fail("model too old");
  EXPECT_EQ(summarize_meeting("m", {}).error().text(), "Local model: local-llm: model too old");
  fake.fail("out of memory");
  fake.fail("model too old");
  EXPECT_EQ(categorize::suggest_categories("m", {}).error().text(), "Local model: local-llm: model too old");
  fake.reply(R"({"tags": ["Release"]})");
  EXPECT_EQ(categorize::suggest_categories("m", {}).value(), 1U);
  EXPECT_EQ(fake.call(fake.call_count() - 1).max_tokens, 256U);
}

}  // namespace
}  // namespace minutari::summarize
