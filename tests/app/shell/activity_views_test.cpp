// The library window's status views: the activity strip's texts, the processing panel of one meeting,
// the re-run button and the transcript placeholder.
#include "app/library/TransferStatus.h"
#include "app/recording/RecordingController.h"
#include "app/shell/ActivityTexts.h"
#include "app/shell/RecordingActivityStrip.h"
#include "app/shell/RegenerateButton.h"
#include "app/shell/TranscriptEmptyState.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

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

TEST(ActivityTexts, RegenerateWaitsForAnyRunningStage) {
  for (uint8_t code = 0; code <= 9; ++code) {
    const auto stage = *transcribeStageFromRaw(code);
    EXPECT_EQ(ActivityTexts::regenerateEnabled(stage), code == 0 || code == 7 || code == 8) << int(code);
  }
}

// A meeting without a transcript says why; "was the audio silent?" only where a transcription ran and found
// nothing, a failure with its reason in plain words and a Retry.
TEST(ActivityTexts, TheEmptyTranscriptSaysWhy) {
  using Kind = TranscriptionOutcomes::Kind;
  using Outcome = TranscriptionOutcomes::Outcome;
  const QString offline = QStringLiteral(
      "ensure model: model HTTP GET: Couldn't connect to server: Failed to connect to huggingface.co port 443 after 2 "
      "ms: Couldn't connect to server");
  struct Case {
    const char* name;
    ActivityTexts::TranscriptFacts facts;
    ActivityTexts::TranscriptNote note;
  };
  const QString done = QStringLiteral("done");
  const Case cases[] = {
      {"running", {true, done, {}, Outcome{Kind::queued, {}}},
       {QStringLiteral("Transcript will appear here as it's generated…")}},
      {"queued", {false, done, {}, Outcome{Kind::queued, {}}},
       {QStringLiteral("Not transcribed yet — waiting in the queue…")}},
      {"still recording", {false, QStringLiteral("recording"), {}, std::nullopt},
       {QStringLiteral("Not transcribed yet — the transcript follows once the recording is saved.")}},
      {"recording failed", {false, QStringLiteral("failed"), QStringLiteral("opus: disk full"), std::nullopt},
       {QStringLiteral("No transcript — the recording failed: opus: disk full")}},
      {"failed offline", {false, done, {}, Outcome{Kind::failed, offline}},
       {QStringLiteral("Transcription failed: no connection to huggingface.co. Check your connection, then Retry."),
        offline, true}},
      {"failed otherwise", {false, done, {}, Outcome{Kind::failed, QStringLiteral("decoder broke")}},
       {QStringLiteral("Transcription failed: decoder broke"), {}, true}},
      {"failure stored with the meeting", {false, done, QStringLiteral("decoder broke"), std::nullopt},
       {QStringLiteral("Transcription failed: decoder broke"), {}, true}},
      {"a newer run overrides the stored failure", {false, done, QStringLiteral("decoder broke"), Outcome{Kind::finished, {}}},
       {QStringLiteral("No transcript yet — was the audio silent?")}},
      {"ran and found no speech", {false, done, {}, Outcome{Kind::finished, {}}},
       {QStringLiteral("No transcript yet — was the audio silent?")}},
  };
  for (const Case& c : cases) {
    const ActivityTexts::TranscriptNote note = ActivityTexts::transcriptNote(c.facts);
    EXPECT_EQ(note.text, c.note.text) << c.name;
    EXPECT_EQ(note.details, c.note.details) << c.name;
    EXPECT_EQ(note.offersRetry, c.note.offersRetry) << c.name;
  }
}

TEST(ActivityViews, AFailedTranscriptionOffersARetryThatQueuesItAgain) {
  fake::FakeCore core;
  MeetingFfi row;
  row.id = "m1";
  row.status = "done";
  core.addMeeting(row);
  const auto queue = core.handlers().transcribe_meeting;
  core.handlers().transcribe_meeting = [](const std::string&) { return CoreResult{"the worker is busy", false}; };
  RecordingController controller;
  Meeting meeting;
  meeting.id = QStringLiteral("m1");
  meeting.status = QStringLiteral("done");
  TranscriptEmptyState placeholder(controller, meeting);
  EXPECT_EQ(placeholder.text(), QStringLiteral("No transcript yet — was the audio silent?"));
  EXPECT_FALSE(placeholder.retryButton()->isVisibleTo(&placeholder));

  controller.processing().retryTranscription(meeting.id);
  EXPECT_EQ(placeholder.text(), QStringLiteral("Transcription failed: the worker is busy"));
  EXPECT_TRUE(placeholder.retryButton()->isVisibleTo(&placeholder));
  EXPECT_FALSE(placeholder.details()->isVisibleTo(&placeholder));

  core.handlers().transcribe_meeting = queue;
  placeholder.retryButton()->click();
  EXPECT_EQ(core.callCount("transcribe_meeting"), 2U);
  EXPECT_EQ(placeholder.text(), QStringLiteral("Not transcribed yet — waiting in the queue…"));
  EXPECT_FALSE(placeholder.retryButton()->isVisibleTo(&placeholder));
}

// After a restart only the stored failure is left; a saved meeting's own error says why its recording
// ended, which is no transcription failure.
TEST(ActivityViews, AStoredTranscriptionFailureIsShownAndARecordingsStopReasonIsNot) {
  fake::FakeCore core;
  core.handlers().library_transcribe_error = [](const std::string& id) {
    return id == "failed" ? std::string("ensure model: model HTTP GET: could not connect") : std::string();
  };
  RecordingController controller;
  Meeting meeting;
  meeting.id = QStringLiteral("failed");
  meeting.status = QStringLiteral("done");
  TranscriptEmptyState failed(controller, meeting);
  EXPECT_TRUE(failed.text().startsWith(QStringLiteral("Transcription failed"))) << failed.text().toStdString();
  EXPECT_TRUE(failed.retryButton()->isVisibleTo(&failed));

  meeting.id = QStringLiteral("stopped");
  meeting.error = QStringLiteral("Recording stopped: the disk is full");
  TranscriptEmptyState stopped(controller, meeting);
  EXPECT_EQ(stopped.text(), QStringLiteral("No transcript yet — was the audio silent?"));
  EXPECT_FALSE(stopped.retryButton()->isVisibleTo(&stopped));
}

TEST(ActivityViews, StripIsEmptyWhenIdleAndShowsAnExport) {
  fake::FakeCore core;
  RecordingController controller;
  TransferStatus transfers;
  RecordingActivityStrip strip(controller, transfers);
  EXPECT_FALSE(strip.hasContent());
  transfers.setExportStatus(QStringLiteral("Exporting 3 meetings…"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(strip.hasContent());
  EXPECT_TRUE(strip.exportItem()->isVisibleTo(&strip));
  EXPECT_EQ(strip.exportText()->text(), QStringLiteral("Exporting 3 meetings…"));
  EXPECT_FALSE(strip.phaseItem()->isVisibleTo(&strip));
  EXPECT_FALSE(strip.transcribeItem()->isVisibleTo(&strip));

  int pressed = 0;
  RegenerateButton button(controller, QStringLiteral("Regenerate"), QStringLiteral("sparkles"), [&] { ++pressed; });
  EXPECT_TRUE(button.isEnabled());
  button.click();
  EXPECT_EQ(pressed, 1);
}

}  // namespace
}  // namespace minutari::app
