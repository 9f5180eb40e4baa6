// A transcribed meeting summarised through the core interface: the real worker runs the summary, the speaker
// names and the categories against a model server on a loopback port, or the local-model library on the tiny
// real model.
#include "core/engines/local_llm.hpp"
#include "core/interface/transcription.hpp"
#include "core/log.hpp"
#include "core/models/catalogue.hpp"
#include "core/models/local_models.hpp"
#include "core/settings.hpp"
#include "core/transcribe/state.hpp"
#include "tests/support/env.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/summary_library.hpp"
#include "tests/support/tiny_llm.hpp"
#include "tests/support/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

namespace minutari::transcribe {
namespace {

namespace fs = std::filesystem;
using ::testing::SizeIs;

class SummaryEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    log::init_logging();
    library.add_meeting("m", {{"Me", "Welcome Alice, shall we plan the launch?"},
                              {"Speaker 1", "Yes, the launch is in May."},
                              {"Me", "Thanks Alice."}});
    set_state_listener([this](uint8_t stage, float progress) {
      std::lock_guard lock(mutex);
      seen.emplace_back(stage, progress);
    });
  }
  void TearDown() override { set_state_listener({}); }

  // Queues the summary and waits for the worker to end it; the stage it ended with.
  uint8_t summarize(const std::string& id) {
    const auto queued = interface::library_summarize(id);
    EXPECT_TRUE(queued.ok) << queued.message;
    EXPECT_TRUE(test::wait_until(
        [&] {
          const auto stage = interface::transcribe_stage();
          return interface::transcribe_current_meeting() == id && (stage == stage_done || stage == stage_failed);
        },
        std::chrono::seconds(120)));
    return interface::transcribe_stage();
  }

  test::SummaryLibrary library;
  std::mutex mutex;
  std::vector<std::pair<uint8_t, float>> seen;
};

TEST_F(SummaryEndToEnd, TheWorkerStoresSummaryAndSuggestionsWithProgressThatNeverFalls) {
  // One reply carries what each of the three requests looks for.
  library.reply(R"({"title": "Launch plan", "summary": "The launch is in May.",
    "action_points": [{"text": "Announce the date"}],
    "speakers": [{"label": "Speaker 1", "name": "Alice", "confidence": 0.9, "evidence": "Welcome Alice"}],
    "tags": ["Launch"], "folder": "Projects"})");
  ASSERT_EQ(summarize("m"), stage_done) << interface::transcribe_last_error();
  EXPECT_EQ(interface::transcribe_progress(), 1.0F);
  EXPECT_THAT(library.server.requests(), SizeIs(3));

  const auto row = library.home.meeting("m");
  EXPECT_EQ(row.summary, "The launch is in May.");
  EXPECT_EQ(row.title, "Launch plan");
  EXPECT_TRUE(fs::exists(row.mic_path) && fs::exists(row.sys_path));
  EXPECT_THAT(row.mic_path, ::testing::HasSubstr("Launch plan"));
  const auto speakers = library.database().list_speaker_suggestions("m", true).value();
  ASSERT_THAT(speakers, SizeIs(1));
  EXPECT_EQ(speakers[0].suggested_name, "Alice");
  EXPECT_THAT(library.database().list_category_suggestions("m", true).value(), SizeIs(2));

  std::lock_guard lock(mutex);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().first, stage_summary);
  EXPECT_EQ(seen.back(), std::make_pair(uint8_t{stage_done}, 1.0F));
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].second, seen[i - 1].second) << "step " << i;
  // The summary's own steps, then the speaker names' and the categories' bands.
  EXPECT_TRUE(std::ranges::any_of(seen, [](const auto& s) { return s.second > 0.0F && s.second < 0.8F; }));
  EXPECT_TRUE(std::ranges::any_of(seen, [](const auto& s) { return s.second > 0.8F && s.second < 0.9F; }));
}

TEST_F(SummaryEndToEnd, AFailedSummaryFailsTheJobWithItsCause) {
  library.server.answer({.status = 500, .body = "down"});
  ASSERT_EQ(summarize("m"), stage_failed);
  EXPECT_THAT(interface::transcribe_last_error(),
              ::testing::StartsWith("Local server at "));
  EXPECT_EQ(library.home.meeting("m").summary, std::nullopt);
}

TEST_F(SummaryEndToEnd, WithSummariesOffTheJobIsRefused) {
  ASSERT_TRUE(settings::update([](settings::Settings& s) { s.summary_backend = settings::SummaryBackend::disabled; }));
  const auto refused = interface::library_summarize("m");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, "summarization is off — pick a backend in Settings first");
}

TEST_F(SummaryEndToEnd, TheLocalModelSummarisesOnTheTinyRealModel) {
  test::ScopedEnv library_path{engines::local_llm::path_variable, MINUTARI_LOCAL_LLM_LIBRARY};
  constexpr uint8_t variant = 3;
  const auto& spec = models::local_llm::local_models[variant];
  const auto model = models::path_for(spec.file);
  ASSERT_TRUE(model) << model.error().text();
  // Room for the longest reply a summary asks for.
  test::write_tiny_llm_model(*model, 4096);
  // Sparse zeros past the model's end bring it to the size a real download must reach.
  fs::resize_file(*model, spec.file.floor);
  ASSERT_TRUE(settings::update([](settings::Settings& s) {
    s.summary_backend = settings::SummaryBackend::local;
    s.qwen_model = static_cast<settings::QwenModel>(variant);
    // The tiny model's context holds a short instruction only.
    s.summary_prompt = "Summarise as JSON.";
    s.speaker_id_prompt = "Name speakers as JSON.";
    s.category_prompt = "Tag as JSON.";
  }));

  ASSERT_EQ(summarize("m"), stage_done) << interface::transcribe_last_error();
  const auto row = library.home.meeting("m");
  EXPECT_EQ(row.summary_source, spec.source);
  EXPECT_TRUE(row.summary.has_value());
  EXPECT_TRUE(fs::exists(row.mic_path) && fs::exists(row.sys_path)) << row.mic_path;
  EXPECT_TRUE(library.database().list_speaker_suggestions("m", false));
  EXPECT_TRUE(library.database().list_category_suggestions("m", false));
  EXPECT_EQ(library.server.requests().size(), 0U);
}

}  // namespace
}  // namespace minutari::transcribe
