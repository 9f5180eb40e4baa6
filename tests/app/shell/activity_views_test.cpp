// The library window's status views: the activity strip's texts, the processing panel of one meeting,
// the re-run button and the transcript placeholder.
#include "app/recording/RecordingController.h"
#include "app/shell/ActivityTexts.h"
#include "app/shell/RecordingActivityStrip.h"
#include "app/shell/RegenerateButton.h"
#include "app/shell/TranscriptEmptyState.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/support/QtPrinting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

namespace minutari::app {
namespace {

using Stage = TranscribeStage;
const std::optional<QString> none;
std::optional<QString> text(const char* value) { return QString::fromUtf8(value); }

TEST(ActivityTexts, PhaseText) {
  struct Case {
    Phase phase;
    quint64 duration;
    double elapsed;
    float save;
    std::optional<QString> text;
  };
  const Case cases[] = {
      {Phase::preparing, 0, 1.26, 0, text("Preparing… 1.3s")}, {Phase::recording, 0, 0, 0, text("Recording 0:00")},
      {Phase::recording, 3600, 0, 0, text("Recording 60:00")}, {Phase::stopping, 9, 0, 0, text("Stopping…")},
      {Phase::finalizing, 9, 0, 0.5F, text("Saving audio… 50%")}, {Phase::idle, 9, 0, 0, none},
      {Phase::done, 9, 0, 0, none},                            {Phase::failed, 9, 0, 0, none},
  };
  for (const auto& c : cases) {
    ControllerState state;
    state.phase = c.phase;
    state.durationSecs = c.duration;
    state.elapsedSinceStartSecs = c.elapsed;
    state.saveProgress = c.save;
    EXPECT_EQ(ActivityTexts::phaseText(state), c.text) << int(c.phase);
    EXPECT_EQ(ActivityTexts::phaseSymbol(c.phase).has_value(), c.text.has_value()) << int(c.phase);
  }
}

TEST(ActivityTexts, TranscribeTextWithQueueAndWithoutPercentage) {
  struct Case {
    Stage stage;
    const char* label;
    quint64 depth;
    std::optional<QString> text;
  };
  const Case cases[] = {
      {Stage::transcribingMic, "Transcribing your microphone", 0, text("Transcribing your microphone — 37%")},
      {Stage::transcribingMic, "Transcribing your microphone", 2, text("Transcribing your microphone — 37% (+2 in queue)")},
      {Stage::writingDb, "Writing transcript to library", 0, text("Writing transcript to library…")},
      {Stage::diarizing, "Identifying speakers", 1, text("Identifying speakers… (+1 in queue)")},
      {Stage::idle, nullptr, 3, none},
  };
  for (const auto& c : cases) {
    ControllerState state;
    state.transcribeStage = c.stage;
    state.transcribeProgress = 0.371F;
    state.transcribeQueueDepth = c.depth;
    if (c.label != nullptr) state.transcribeStageLabel = QString::fromUtf8(c.label);
    EXPECT_EQ(ActivityTexts::transcribeText(state), c.text) << int(c.stage);
  }
}

TEST(ActivityTexts, ProcessingPanel) {
  ControllerState saving;
  saving.phase = Phase::finalizing;
  saving.recordingId = QStringLiteral("m1");
  saving.saveProgress = 0.5F;
  saving.transcribeStage = Stage::summarizing;
  auto panel = ActivityTexts::processingPanel(saving, QStringLiteral("m1"));
  EXPECT_TRUE(panel.saving);
  EXPECT_EQ(panel.percentText, text("50%"));
  EXPECT_EQ(panel.title, QStringLiteral("Saving audio…"));
  EXPECT_EQ(panel.icon, QStringLiteral("square.and.arrow.down.fill"));

  panel = ActivityTexts::processingPanel(saving, QStringLiteral("m2"));
  EXPECT_FALSE(panel.saving) << "another meeting is being saved";
  EXPECT_EQ(panel.title, QStringLiteral("Processing…"));
  EXPECT_EQ(panel.icon, QStringLiteral("sparkles"));

  ControllerState writing;
  writing.transcribeStage = Stage::writingDb;
  writing.transcribeStageLabel = QStringLiteral("Writing transcript to library");
  panel = ActivityTexts::processingPanel(writing, QStringLiteral("m1"));
  EXPECT_EQ(panel.fraction, std::nullopt) << "an indeterminate bar";
  EXPECT_EQ(panel.percentText, none);
  EXPECT_EQ(panel.icon, QStringLiteral("tray.and.arrow.down"));
  const std::pair<Stage, const char*> icons[] = {{Stage::downloadingModel, "arrow.down.circle"}, {Stage::decoding, "waveform"},
                                                 {Stage::transcribingSys, "text.bubble"}, {Stage::diarizing, "person.2.wave.2"},
                                                 {Stage::idle, "gearshape"}};
  for (const auto& [stage, icon] : icons) {
    writing.transcribeStage = stage;
    EXPECT_EQ(ActivityTexts::processingPanel(writing, QStringLiteral("m1")).icon, QString::fromUtf8(icon)) << int(stage);
  }
}

TEST(ActivityTexts, RegenerateWaitsForAnyRunningStageAndPlaceholderSaysWhy) {
  for (uint8_t code = 0; code <= 9; ++code) {
    const auto stage = *transcribeStageFromRaw(code);
    EXPECT_EQ(ActivityTexts::regenerateEnabled(stage), code == 0 || code == 7 || code == 8) << int(code);
  }
  EXPECT_EQ(ActivityTexts::transcriptPlaceholder(true, QStringLiteral("done")),
            QStringLiteral("Transcript will appear here as it's generated…"));
  EXPECT_EQ(ActivityTexts::transcriptPlaceholder(false, QStringLiteral("done")),
            QStringLiteral("No transcript yet — was the audio silent?"));
  EXPECT_EQ(ActivityTexts::transcriptPlaceholder(false, QStringLiteral("failed")), QStringLiteral("Transcription in progress…"));
}

TEST(ActivityViews, StripIsEmptyWhenIdleAndShowsAnExport) {
  fake::FakeCore core;
  RecordingController controller;
  RecordingActivityStrip strip(controller);
  EXPECT_FALSE(strip.hasContent());
  controller.setExportStatus(QStringLiteral("Exporting 3 meetings…"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(strip.hasContent());
  EXPECT_TRUE(strip.exportItem()->isVisibleTo(&strip));
  EXPECT_EQ(strip.exportText()->text(), QStringLiteral("Exporting 3 meetings…"));
  EXPECT_FALSE(strip.phaseItem()->isVisibleTo(&strip));
  EXPECT_FALSE(strip.transcribeItem()->isVisibleTo(&strip));

  TranscriptEmptyState placeholder(controller, QStringLiteral("m1"), QStringLiteral("done"));
  EXPECT_EQ(placeholder.text(), QStringLiteral("No transcript yet — was the audio silent?"));
  int pressed = 0;
  RegenerateButton button(controller, QStringLiteral("Regenerate"), QStringLiteral("sparkles"), [&] { ++pressed; });
  EXPECT_TRUE(button.isEnabled());
  button.click();
  EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace minutari::app
