// What the controller publishes between start and stop, on a clock the test moves, and the prefetch of
// the default model on its own queue.
#include "tests/support/gate.hpp"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/RecordingFixtures.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;
using test::waitFor;

TEST(RecordingTick, TheWatchdogWarnsOnlyWhileRecordingAndTheStopClearsIt) {
  test::RecordingScene scene;
  auto& controller = scene.controller;
  controller.start({});
  scene.clock->advance(70s);
  scene.clock->fire(50ms);
  // Still preparing: no warning however long the silence.
  EXPECT_EQ(controller.phase(), Phase::preparing);
  EXPECT_FALSE(controller.micCaptureWarning());

  ASSERT_TRUE(waitFor([&] { return controller.phase() == Phase::recording; }));
  scene.clock->fire(50ms);
  EXPECT_EQ(controller.micCaptureWarning(), CaptureHealth::micWarning);
  EXPECT_FALSE(controller.sysCaptureWarning());

  // The user speaks; the far side has never been heard.
  scene.saving.core.setMicLevel(0.2F);
  scene.clock->fire(50ms);
  EXPECT_EQ(controller.micLevel(), 0.2F);
  EXPECT_FALSE(controller.micCaptureWarning());
  EXPECT_EQ(controller.sysCaptureWarning(), CaptureHealth::sysWarning);

  controller.stop();
  EXPECT_FALSE(controller.sysCaptureWarning());
  EXPECT_FALSE(controller.micCaptureWarning());
  ASSERT_TRUE(scene.waitUntilSaved());
}

TEST(ModelPrefetch, OnePrefetchRunsAtATimeAndItsOutcomeIsPublished) {
  test::RecordingScene scene;
  auto& controller = scene.controller;
  auto& handlers = scene.saving.core.handlers();
  test::Gate gate;
  std::atomic<uint8_t> status = 1;
  std::atomic<float> progress = 0.0F;
  CoreResult outcome{"/models/whisper-base", true};
  handlers.model_prefetch_default = [&] {
    gate.pass();
    return outcome;
  };
  handlers.model_download_status = [&] { return status.load(); };
  handlers.model_download_progress = [&] { return progress.load(); };

  controller.models().prefetchModel();
  controller.models().prefetchModel();
  status = 2;
  progress = 0.4F;
  scene.clock->fire(500ms);
  EXPECT_EQ(controller.models().modelDownloadStatus(), ModelDownloadStatus::downloading);
  EXPECT_EQ(controller.models().modelDownloadProgress(), 0.4F);
  controller.models().prefetchModel();
  // A code the controller does not know leaves the status as it was.
  status = 9;
  scene.clock->fire(500ms);
  EXPECT_EQ(controller.models().modelDownloadStatus(), ModelDownloadStatus::downloading);

  status = 4;
  progress = 1.0F;
  gate.open();
  ASSERT_TRUE(waitFor([&] { return controller.models().modelDownloadStatus() == ModelDownloadStatus::done; }));
  // The model poll ends with the prefetch; the worker's poll, started for the meetings that waited for the
  // model, ends by itself once it finds the worker idle.
  scene.clock->fire(500ms);
  scene.clock->fire(500ms);
  EXPECT_FALSE(scene.clock->isRunning(500ms));
  EXPECT_EQ(scene.saving.core.callCount("model_prefetch_default"), 1U);
  EXPECT_EQ(controller.models().modelDownloadStatus(), ModelDownloadStatus::done);
  EXPECT_EQ(controller.models().modelDownloadProgress(), 1.0F);
  EXPECT_FALSE(controller.models().modelDownloadError());

  // Once it has returned, a new prefetch may start; its failure is published.
  status = 5;
  outcome = CoreResult{"no network", false};
  controller.models().prefetchModel();
  ASSERT_TRUE(waitFor([&] { return controller.models().modelDownloadError().has_value(); }));
  EXPECT_EQ(controller.models().modelDownloadError(), QStringLiteral("no network"));
  EXPECT_EQ(controller.models().modelDownloadStatus(), ModelDownloadStatus::failed);
  EXPECT_EQ(scene.saving.core.callCount("model_prefetch_default"), 2U);
}

}  // namespace
}  // namespace minutari::app
