// The texts the views show for saving and processing, read from the controller's state.
#include "app/recording/ProcessingTexts.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

using Stage = TranscribeStage;
const std::optional<QString> none;

std::optional<QString> text(const char* value) { return QString::fromUtf8(value); }

TEST(ProcessingTexts, TrayLabelShowsSavingFirstThenTheStage) {
  struct Case {
    Phase phase;
    Stage stage;
    const char* label;
  };
  const Case cases[] = {
      {Phase::finalizing, Stage::idle, "Save"},        {Phase::finalizing, Stage::summarizing, "Save"},
      {Phase::idle, Stage::downloadingModel, "Model"}, {Phase::recording, Stage::decoding, "Prep"},
      {Phase::done, Stage::transcribingMic, "Mic"},    {Phase::idle, Stage::transcribingSys, "Sys"},
      {Phase::idle, Stage::writingDb, "Save"},         {Phase::idle, Stage::summarizing, "Sum"},
      {Phase::idle, Stage::diarizing, "Spkr"},         {Phase::idle, Stage::idle, ""},
      {Phase::stopping, Stage::done, ""},              {Phase::failed, Stage::failed, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProcessingTexts::trayStatusLabel(c.phase, c.stage), QString::fromUtf8(c.label))
        << int(c.phase) << " " << int(c.stage);
  }
}

TEST(ProcessingTexts, StageLabelNamesEveryRunningStageOnly) {
  const std::pair<Stage, std::optional<QString>> cases[] = {
      {Stage::downloadingModel, text("Downloading Whisper model")},
      {Stage::decoding, text("Preparing audio")},
      {Stage::transcribingMic, text("Transcribing your microphone")},
      {Stage::transcribingSys, text("Transcribing the other side")},
      {Stage::writingDb, text("Writing transcript to library")},
      {Stage::summarizing, text("Generating summary")},
      {Stage::diarizing, text("Identifying speakers")},
      {Stage::idle, none},
      {Stage::done, none},
      {Stage::failed, none},
  };
  for (const auto& [stage, label] : cases) EXPECT_EQ(ProcessingTexts::stageLabel(stage), label) << int(stage);
}

TEST(ProcessingTexts, StatusLineRoundsHalvesAwayFromZeroAndLeavesPercentagesOutWhereThereAreNone) {
  struct Case {
    Phase phase;
    float saveProgress;
    Stage stage;
    float progress;
    std::optional<QString> line;
  };
  const Case cases[] = {
      {Phase::idle, 0, Stage::transcribingMic, 0.005F, text("Transcribing your microphone — 1%")},
      {Phase::idle, 0, Stage::transcribingSys, 0.004F, text("Transcribing the other side — 0%")},
      {Phase::done, 0, Stage::downloadingModel, 0.125F, text("Downloading Whisper model — 13%")},
      {Phase::idle, 0, Stage::decoding, 1.0F, text("Preparing audio — 100%")},
      {Phase::idle, 0, Stage::summarizing, 0.333F, text("Generating summary — 33%")},
      {Phase::idle, 0, Stage::writingDb, 0.7F, text("Writing transcript to library…")},
      {Phase::idle, 0, Stage::diarizing, 0.7F, text("Identifying speakers…")},
      {Phase::finalizing, 0.5F, Stage::transcribingMic, 0.2F, text("Saving audio… 50%")},
      {Phase::finalizing, 0.0F, Stage::idle, 0.0F, text("Saving audio… 0%")},
      {Phase::idle, 0, Stage::idle, 0.5F, none},
      {Phase::recording, 0, Stage::done, 1.0F, none},
      {Phase::idle, 0, Stage::failed, 0.3F, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProcessingTexts::detailedStatusText(c.phase, c.saveProgress, c.stage, c.progress), c.line)
        << int(c.phase) << " " << int(c.stage) << " " << c.progress;
  }
}

TEST(ProcessingTexts, TimecodeOnlyWhileATrackOfKnownLengthIsRecognised) {
  struct Case {
    Stage stage;
    int64_t position;
    int64_t total;
    std::optional<QString> timecode;
  };
  const Case cases[] = {
      {Stage::transcribingMic, 83500, 600000, text("1:23 / 10:00")},
      {Stage::transcribingSys, -500, 59999, text("0:00 / 0:59")},
      {Stage::transcribingSys, 3723000, 3723000, text("62:03 / 62:03")},
      {Stage::transcribingMic, 1000, 1, text("0:01 / 0:00")},
      {Stage::transcribingMic, 1000, 0, none},
      {Stage::transcribingMic, 1000, -5, none},
      {Stage::decoding, 1000, 600000, none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProcessingTexts::timecode(c.stage, c.position, c.total), c.timecode) << c.position << "/" << c.total;
  }
}

TEST(ProcessingTexts, PreviewPhraseIsTrimmedAndNoneWhenBlank) {
  EXPECT_EQ(ProcessingTexts::previewPhrase(QStringLiteral("  so we agreed \n")), text("so we agreed"));
  EXPECT_EQ(ProcessingTexts::previewPhrase(QStringLiteral(" \n\t")), none);
  EXPECT_EQ(ProcessingTexts::previewPhrase(QString()), none);
}

}  // namespace
}  // namespace minutari::app
