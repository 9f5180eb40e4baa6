// The model choices, the download state with its polls, and the memory verdict, over the stand-in core.
#include "app/settings/ModelRowTexts.h"
#include "tests/app/settings/SettingsTestBench.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/Wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace minutari::app {
namespace {

TEST(ModelChoices, SizesAndNames) {
  const std::pair<int64_t, const char*> sizes[] = {
      {1023999999, "1024 MB"}, {1024000000, "1.0 GB"}, {1023000000, "1023 MB"},
      {1081000000, "1.1 GB"},  {3095033483, "3.0 GB"}, {0, "0 MB"}};
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(formatSize(bytes), QString::fromUtf8(text)) << bytes;

  QStringList names;
  for (auto variant : allChoices<WhisperVariantChoice>()) names.append(displayName(variant));
  EXPECT_EQ(names, texts({"Turbo Q5 (574 MB, fast)", "Turbo Q8 (874 MB)", "Large-v3 Q5 (1.1 GB, better non-English)",
                          "Large-v3 F16 (3.0 GB, best)"}));
  EXPECT_EQ(titleWithSize(WhisperVariantChoice::largeQ5), QStringLiteral("Large-v3 Q5 (1.1 GB)"));
  EXPECT_EQ(qwenCases(LocalModelFamily::gemma),
            (QList{QwenVariantChoice::gemma1B, QwenVariantChoice::gemma4B, QwenVariantChoice::gemma12B,
                   QwenVariantChoice::gemma27B}));
  EXPECT_FALSE(choiceFromCode<QwenVariantChoice>(7));
  EXPECT_EQ(choiceFromCode<QwenVariantChoice>(6), QwenVariantChoice::gemma27B);
  EXPECT_FALSE(choiceFromCode<SummaryBackend>(5));
  EXPECT_EQ(statusFromCode(7), LocalModelStatus::missing);
}

TEST(ModelChoices, RamFitOnAMachineOfEightGigabytes) {
  const std::pair<int64_t, RamFit> needs[] = {{5000000000, RamFit::fits},  {5600000000, RamFit::fits},
                                              {5600000001, RamFit::tight}, {6000000000, RamFit::tight},
                                              {8000000000, RamFit::tight}, {10000000000, RamFit::exceeds},
                                              {0, RamFit::fits}};
  for (const auto& [need, fit] : needs) EXPECT_EQ(ramFitFor(need, 8000000000), fit) << need;
}

TEST(ModelRowTexts, RamFitLines) {
  const int64_t memory = 17179869184;
  EXPECT_EQ(ramFitLine(2000000000, memory), QStringLiteral("Needs ~2.0 GB RAM \u00b7 runs on this computer (16.8 GB)"));
  EXPECT_EQ(ramFitLine(12025908428, memory), QStringLiteral("Needs ~11.7 GB RAM \u00b7 runs on this computer (16.8 GB)"));
  EXPECT_EQ(ramFitLine(12025908429, memory),
            QStringLiteral("Needs ~11.7 GB RAM \u00b7 tight fit on this computer (16.8 GB) \u2014 may be slow"));
  EXPECT_EQ(ramFitLine(17179869185, memory),
            QStringLiteral("Needs ~16.8 GB RAM \u00b7 exceeds this computer's 16.8 GB \u2014 not recommended"));
  EXPECT_EQ(ramFitLine(0, memory), QStringLiteral("Needs ~0 MB RAM \u00b7 runs on this computer (16.8 GB)"));
}

TEST(ModelRowTexts, StatusLines) {
  using S = LocalModelStatus;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    ModelDownload download;
    int approx;
    const char* line;
  };
  const Case cases[] = {
      {{S::missing}, 574, "Not downloaded \u00b7 ~574 MB"},
      {{S::downloading, 0.0F, 0}, 574, "Downloading 0% (0 / ~574 MB)"},
      {{S::downloading, 0.425F, 0}, 574, "Downloading 43% (243 / ~574 MB)"},
      {{S::downloading, 0.999F, 0}, 574, "Downloading 100% (573 / ~574 MB)"},
      {{S::downloading, nan, 0}, 574, "Downloading 0% (0 / ~574 MB)"},
      {{S::downloading, 1.7F, 0}, 574, "Downloading 100% (574 / ~574 MB)"},
      {{S::ready, 1.0F, 1830000000}, 1830, "Ready \u00b7 1.79 GB on disk"},
      {{S::ready, 1.0F, 3095033483}, 3095, "Ready \u00b7 3.02 GB on disk"},
      {{S::ready, 1.0F, 1081000000}, 1081, "Ready \u00b7 1.06 GB on disk"},
      {{S::ready, 1.0F, 874000000}, 874, "Ready \u00b7 874 MB on disk"},
      {{S::ready, 1.0F, 0}, 574, "Ready \u00b7 0 MB on disk"},
      {{S::failed}, 574, "Download failed"},
  };
  for (const Case& c : cases) EXPECT_EQ(downloadStatusLine(c.download, c.approx), QString::fromUtf8(c.line)) << c.line;
  EXPECT_EQ(truncatedPercent(0.999F), 99);
  EXPECT_EQ(truncatedPercent(nan), 0);
  EXPECT_EQ(truncatedPercent(-0.5F), 0);
}

class ModelDownloadsTest : public ::testing::Test, public SettingsTestBench {
 protected:
  // Variant 2 downloads until `whisperDone`; the others are missing.
  void scriptWhisperDownload() {
    core.handlers().whisper_variant_status = [this](uint8_t v) -> uint8_t { return v == 2 ? (whisperDone ? 2 : 1) : 0; };
    core.handlers().whisper_variant_download_progress = [](uint8_t v) { return v == 2 ? 0.5F : 0.0F; };
    core.handlers().whisper_variant_required_ram_bytes = [](uint8_t v) { return int64_t{1500000000} + v; };
    core.handlers().whisper_variant_start_download = [](uint8_t) { return CoreResult{"", true}; };
  }
  bool whisperDone = false;
};

TEST_F(ModelDownloadsTest, RefreshReadsEveryVariantAndClampsProgress) {
  core.handlers().qwen_variant_status = [](uint8_t v) -> uint8_t { return v == 6 ? 9 : v % 4; };
  core.handlers().qwen_variant_download_progress = [](uint8_t v) {
    return v == 1 ? std::numeric_limits<float>::quiet_NaN() : (v == 2 ? 1.5F : 0.25F);
  };
  core.handlers().qwen_variant_size_bytes = [](uint8_t v) { return int64_t{v} * 1000; };
  core.handlers().qwen_variant_required_ram_bytes = [](uint8_t v) { return v == 5 ? int64_t{10000000000} : int64_t{2000000000}; };
  EXPECT_EQ(model->ramFit(QwenVariantChoice::gemma12B), RamFit::fits);
  model->refreshAllQwenStatuses();
  const auto& qwen = model->qwenDownloads();
  ASSERT_EQ(qwen.size(), 7U);
  EXPECT_EQ(qwen.at(QwenVariantChoice::medium3B).status, LocalModelStatus::downloading);
  EXPECT_EQ(qwen.at(QwenVariantChoice::medium3B).progress, 0.0F);
  EXPECT_EQ(qwen.at(QwenVariantChoice::large7B).progress, 1.0F);
  EXPECT_EQ(qwen.at(QwenVariantChoice::gemma27B).status, LocalModelStatus::missing);
  EXPECT_EQ(qwen.at(QwenVariantChoice::gemma4B).sizeBytes, 4000);
  EXPECT_EQ(model->ramFit(QwenVariantChoice::gemma12B), RamFit::exceeds);
  EXPECT_EQ(core.callCount("qwen_variant_status"), 7U);
}

TEST_F(ModelDownloadsTest, APollFollowsADownloadAndStopsAfterTheTickThatFindsItDone) {
  scriptWhisperDownload();
  model->downloadWhisperVariant(WhisperVariantChoice::largeQ5);
  EXPECT_EQ(callsTo({"whisper_variant_start_download"}), (std::vector<std::string>{"whisper_variant_start_download(2)"}));
  EXPECT_TRUE(model->whisperPoll().isRunning());
  EXPECT_EQ(model->whisperDownloads().at(WhisperVariantChoice::largeQ5).status, LocalModelStatus::downloading);
  model->whisperPoll().tick();
  EXPECT_TRUE(model->whisperPoll().isRunning());
  whisperDone = true;
  model->whisperPoll().tick();
  EXPECT_FALSE(model->whisperPoll().isRunning());
  EXPECT_EQ(model->whisperDownloads().at(WhisperVariantChoice::largeQ5).status, LocalModelStatus::ready);
  EXPECT_EQ(core.callCount("whisper_variant_status"), 12U);
}

TEST_F(ModelDownloadsTest, AnIdlePollRefreshesTwiceAndTheTimerDoesTheTicking) {
  model->localPoll().start();
  EXPECT_EQ(core.callCount("local_model_status"), 1U);
  EXPECT_TRUE(model->localPoll().isRunning());
  // The real timer ticks once and stops.
  QTRY_VERIFY_WITH_TIMEOUT(!model->localPoll().isRunning(), 30000);
  EXPECT_EQ(core.callCount("local_model_status"), 2U);
}

TEST_F(ModelDownloadsTest, StartingAPollTwiceKeepsOneTimer) {
  scriptWhisperDownload();
  model->whisperPoll().start();
  model->whisperPoll().start();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(model->findChildren<QTimer*>().size(), 1);
  model->whisperPoll().stop();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(model->findChildren<QTimer*>().isEmpty());
}

TEST_F(ModelDownloadsTest, TheSemanticPollRidesTheIndexingAfterTheModelIsReady) {
  uint8_t backfill = 1;
  core.handlers().embedding_model_status = [] { return uint8_t{2}; };
  core.handlers().semantic_backfill_status = [&backfill] { return backfill; };
  core.handlers().semantic_backfill_progress = [] { return 0.4F; };
  model->setSemanticSearchEnabled(true);
  EXPECT_EQ(callsTo({"settings_set_semantic_search_enabled"}),
            (std::vector<std::string>{"settings_set_semantic_search_enabled(true)"}));
  EXPECT_TRUE(model->semanticPoll().isRunning());
  model->semanticPoll().tick();
  EXPECT_TRUE(model->semanticPoll().isRunning());
  EXPECT_EQ(model->semantic().backfillProgress, 0.4F);
  backfill = 2;
  model->semanticPoll().tick();
  EXPECT_FALSE(model->semanticPoll().isRunning());

  backfill = 1;
  model->setSemanticSearchEnabled(true);
  model->setSemanticSearchEnabled(false);
  EXPECT_FALSE(model->semanticPoll().isRunning());
}

TEST_F(ModelDownloadsTest, ARefusedDownloadIsLoggedAndPollsNothing) {
  minutari::test::LoggedMessages logged;
  core.handlers().whisper_variant_start_download = [](uint8_t) {
    return CoreResult{"whisper large-q5: download already in progress", false};
  };
  model->downloadWhisperVariant(WhisperVariantChoice::largeQ5);
  EXPECT_TRUE(logged.texts().contains(
      QStringLiteral("whisper_variant_start_download(2) refused: whisper large-q5: download already in progress")));
  EXPECT_FALSE(model->whisperPoll().isRunning());
  EXPECT_EQ(core.callCount("whisper_variant_status"), 0U);

  core.handlers().qwen_variant_start_download = [](uint8_t) { return CoreResult{"no space", false}; };
  model->downloadQwenVariant(QwenVariantChoice::gemma4B);
  EXPECT_TRUE(logged.texts().contains(QStringLiteral("qwen_variant_start_download(4) refused: no space")));
  EXPECT_FALSE(model->qwenPoll().isRunning());
}

TEST_F(ModelDownloadsTest, AModelFreedWhilePollingLeavesNothingBehind) {
  scriptWhisperDownload();
  model->whisperPoll().start();
  model->semanticPoll().start();
  const QList<QTimer*> running = model->findChildren<QTimer*>();
  ASSERT_EQ(running.size(), 2);
  QList<QPointer<QTimer>> timers(running.begin(), running.end());
  model.reset();
  // A timer that outlived its model would tick on freed memory: none is left to go off.
  EXPECT_TRUE(std::ranges::all_of(timers, &QPointer<QTimer>::isNull));
  minutari::test::settleEvents();
  EXPECT_EQ(core.callCount("whisper_variant_status"), 4U);
}

TEST_F(ModelDownloadsTest, LoadingRefreshesTheModelsButNotTheSelectedLocalModelAndStartsNoPoll) {
  scriptWhisperDownload();
  model->loadFromDisk();
  EXPECT_EQ(core.callCount("whisper_variant_status"), 4U);
  EXPECT_EQ(core.callCount("qwen_variant_status"), 7U);
  EXPECT_EQ(core.callCount("embedding_model_status"), 1U);
  EXPECT_EQ(core.callCount("local_model_status"), 0U);
  EXPECT_FALSE(model->whisperPoll().isRunning());
  EXPECT_EQ(model->ramFit(WhisperVariantChoice::largeQ5), RamFit::fits);
}

}  // namespace
}  // namespace minutari::app
