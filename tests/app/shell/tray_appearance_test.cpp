// The tray item's look as a function of the recording controller's state.
#include "app/platform/symbols/Symbols.h"
#include "app/shell/TrayAppearance.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace minutari::app {
namespace {

ControllerState recordingFor65s(float mic, float sys) {
  ControllerState state;
  state.phase = Phase::recording;
  state.durationSecs = 65;
  state.micLevel = mic;
  state.sysLevel = sys;
  return state;
}

TEST(TrayAppearance, ExpectedTitles) {
  struct Case {
    const char* what;
    ControllerState state;
    const char* symbol;
    const char* title;
    bool colourful;
  };
  ControllerState downloadDuringRecording = recordingFor65s(0.5F, 0.5F);
  downloadDuringRecording.modelDownloadStatus = ModelDownloadStatus::downloading;
  downloadDuringRecording.modelDownloadProgress = 0.456F;
  ControllerState saving;
  saving.phase = Phase::finalizing;
  saving.saveProgress = 0.5F;
  ControllerState mic;
  mic.transcribeStage = TranscribeStage::transcribingMic;
  mic.transcribeProgress = 0.371F;
  mic.trayStatusLabel = QStringLiteral("Mic");
  mic.transcribeQueueDepth = 2;
  ControllerState unlabelled = mic;
  unlabelled.trayStatusLabel.clear();
  unlabelled.transcribeQueueDepth = 0;
  ControllerState summarizing = mic;
  summarizing.transcribeStage = TranscribeStage::summarizing;
  summarizing.trayStatusLabel = QStringLiteral("Sum");
  ControllerState diarizing = mic;
  diarizing.transcribeStage = TranscribeStage::diarizing;
  diarizing.trayStatusLabel = QStringLiteral("Spkr");
  ControllerState bothWarnings = recordingFor65s(0.5F, 0.5F);
  bothWarnings.micCaptureWarning = QStringLiteral("mic silent");
  bothWarnings.sysCaptureWarning = QStringLiteral("system silent");
  ControllerState sysWarning = recordingFor65s(0.5F, 0.5F);
  sysWarning.sysCaptureWarning = QStringLiteral("system silent");
  ControllerState failed;
  failed.phase = Phase::failed;
  ControllerState done;
  done.phase = Phase::done;
  done.transcribeStage = TranscribeStage::done;
  ControllerState notTranscribed = done;
  notTranscribed.transcribeStage = TranscribeStage::failed;
  notTranscribed.transcriptionFailed = true;
  ControllerState stopping;
  stopping.phase = Phase::stopping;
  ControllerState checking;
  checking.modelDownloadStatus = ModelDownloadStatus::checking;
  ControllerState failedDownload;
  failedDownload.modelDownloadStatus = ModelDownloadStatus::failed;

  const Case cases[] = {
      {"model during recording", downloadDuringRecording, "arrow.down.circle", " 46% Model", false},
      {"checking the model", checking, "arrow.down.circle", " 0% Model", false},
      {"saving", saving, "square.and.arrow.down.fill", " 50% Save", false},
      {"mic with queue", mic, "text.bubble", " 37% Mic +2", false},
      {"no label, no queue", unlabelled, "text.bubble", " 37%", false},
      {"summarizing", summarizing, "sparkles", " 37% Sum +2", false},
      {"diarizing", diarizing, "text.bubble", " 37% Spkr +2", false},
      {"levels 0.01 / 0.002", recordingFor65s(0.01F, 0.002F), "record.circle.fill", " 1:05 ▄", true},
      {"silent", recordingFor65s(0.0F, 0.0F), "record.circle.fill", " 1:05 ▁", true},
      {"loud system", recordingFor65s(0.0F, 0.5F), "record.circle.fill", " 1:05 █", true},
      {"both warnings", bothWarnings, "exclamationmark.triangle.fill", " 1:05 no mic", true},
      {"system warning", sysWarning, "exclamationmark.triangle.fill", " 1:05 no system audio", true},
      {"stopping", stopping, "stop.circle", " Stopping", false},
      {"done", done, "checkmark.circle.fill", "", false},
      {"saved, transcription failed", notTranscribed, "exclamationmark.triangle.fill", "", true},
      {"failed", failed, "exclamationmark.triangle.fill", "", true},
      {"failed download falls through to idle", failedDownload, "MenuBarReel", "", false},
  };
  for (const auto& c : cases) {
    const TrayAppearance expected{QString::fromUtf8(c.symbol), QString::fromUtf8(c.title), c.colourful};
    const TrayAppearance actual = phaseAppearance(c.state);
    EXPECT_EQ(actual.symbolName, expected.symbolName) << c.what;
    EXPECT_EQ(actual.title, expected.title) << c.what;
    EXPECT_EQ(actual.colourful, expected.colourful) << c.what;
  }
}

TEST(TrayAppearance, PreparationTime) {
  const std::pair<double, const char*> cases[] = {{0.4, " 0s"}, {3.26, " 3.3s"}, {12.7, " 12s"}, {-1.0, " 0s"},
                                                  {std::nan(""), " 0s"}};
  for (const auto& [secs, title] : cases) {
    ControllerState state;
    state.phase = Phase::preparing;
    state.elapsedSinceStartSecs = secs;
    EXPECT_EQ(phaseAppearance(state), (TrayAppearance{QStringLiteral("hourglass"), QString::fromUtf8(title), false})) << secs;
  }
}

TEST(TrayAppearance, ClockNeverFoldsHours) {
  const double infinity = std::numeric_limits<double>::infinity();
  const std::pair<double, const char*> cases[] = {{0, "0:00"},       {59.9, "0:59"}, {65, "1:05"},    {3600, "60:00"},
                                                  {3725, "62:05"},   {-3, "0:00"},   {infinity, "0:00"},
                                                  {std::nan(""), "0:00"}};
  for (const auto& [secs, clock] : cases) EXPECT_EQ(formatClock(secs), QString::fromUtf8(clock)) << secs;
}

TEST(TrayAppearance, LevelGlyphsStepEvery7Point5Decibels) {
  const auto dbfs = [](double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); };
  const std::pair<float, const char*> cases[] = {
      {0.0F, "▁"},        {-1.0F, "▁"},         {std::nanf(""), "▁"}, {dbfs(-57), "▁"},   {dbfs(-55), "▂"},
      {dbfs(-45), "▃"},   {0.01F, "▄"},         {dbfs(-30), "▅"},    {dbfs(-20), "▆"},    {dbfs(-12), "▇"},   {dbfs(-11), "█"},
      {1.0F, "█"},        {4.0F, "█"},
  };
  for (const auto& [level, glyph] : cases) EXPECT_EQ(barGlyph(level), QString::fromUtf8(glyph)) << level;
}

TEST(TrayAppearance, OnlyRecordAndWarningKeepTheirColour) {
  EXPECT_EQ(paletteColour(QStringLiteral("record.circle.fill")), QColor(0xff, 0x3b, 0x30));
  EXPECT_EQ(paletteColour(QStringLiteral("exclamationmark.triangle.fill")), QColor(0xff, 0x95, 0x00));
  EXPECT_EQ(paletteColour(QStringLiteral("checkmark.circle.fill")), std::nullopt);
}

TEST(Symbols, EverySymbolTheShellNamesIsDrawn) {
  const char* used[] = {
      "MenuBarReel", "arrow.down.circle", "square.and.arrow.down.fill", "text.bubble", "sparkles", "hourglass",
      "exclamationmark.triangle.fill", "record.circle.fill", "stop.circle", "checkmark.circle.fill", "bell.badge",
      "bell.slash.fill", "exclamationmark.icloud", "icloud.and.arrow.down", "questionmark.circle", "magnifyingglass",
      "checkmark.seal", "waveform", "text.alignleft", "film", "cylinder.split.1x2", "phone", "books.vertical", "folder",
      "arrow.triangle.2.circlepath", "gearshape", "tray.and.arrow.down", "person.2.wave.2",
      // The onboarding's.
      "questionmark.circle.fill", "xmark.octagon.fill", "clock.fill",
      // The meeting detail's.
      "doc.text.magnifyingglass", "calendar", "clock", "app", "internaldrive", "doc.on.doc", "checkmark", "pencil",
      "xmark", "chevron.up", "chevron.down", "bookmark",
      // The detail pane's panels.
      "circle", "checkmark.seal.fill", "list.bullet.rectangle", "arrow.clockwise", "tag", "wand.and.stars",
      "person.crop.circle.badge.questionmark", "person.crop.rectangle.stack", "arrow.right", "sparkles.tv",
      "chevron.down.circle",
      // The library window's.
      "tray", "tray.full", "person.crop.circle", "bookmark.fill", "bookmark.slash", "plus", "chevron.right",
      "square.and.arrow.down", "square.and.arrow.up", "line.3.horizontal.decrease.circle", "sidebar.left",
      // Drawn where the desktop's icon theme lacks the player's and the settings tabs' icons.
      "play.fill", "pause.fill", "rectangle.portrait.and.arrow.right", "arrow.down.right.and.arrow.up.left",
      "rectangle.on.rectangle", "puzzlepiece.extension"};
  for (const char* name : used) {
    const QImage image = symbols::icon(QString::fromUtf8(name), Qt::red).pixmap(24, 24).toImage();
    ASSERT_FALSE(image.isNull()) << name;
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(painted, 20) << name;
  }
  EXPECT_TRUE(symbols::icon(QStringLiteral("no.such.symbol"), Qt::red).isNull());
  EXPECT_EQ(symbols::names().size(), std::size(used));
}

}  // namespace
}  // namespace minutari::app
