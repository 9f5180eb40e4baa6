// The popover, drawn offscreen from given states: which sections show in each phase, what the header,
// the pickers, the banners and the footers say, and what the user's presses ask for.
#include "app/shell/LevelMeter.h"
#include "app/shell/ModelTexts.h"
#include "app/shell/PopoverFooters.h"
#include "app/shell/PopoverWidgets.h"
#include "app/shell/RecordingPopover.h"
#include "app/shell/WrappedLabel.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace minutari::app {
namespace {

using Action = PopoverTexts::MainAction;

PopoverState inPhase(Phase phase) {
  PopoverState state;
  state.controller.phase = phase;
  state.controller.recordingId = QStringLiteral("1a2b3c4d-5e6f-4000-8000-000000000000");
  state.controller.durationSecs = 42;
  return state;
}

bool shown(const RecordingPopover& popover, const QWidget* part) { return part->isVisibleTo(&popover); }

TEST(RecordingPopover, SectionsHeaderAndButtonPerPhase) {
  struct Case {
    Phase phase;
    const char* label;
    const char* subtitle;
    const char* button;
    bool enabled;
    Action action;
    bool capture;
    bool micActive;
    bool sysActive;
    bool captureWindow;
  };
  const Case cases[] = {
      {Phase::idle, "Idle", "", "Record", true, Action::start, false, false, false, false},
      {Phase::preparing, "Preparing…", "0:42", "Stop", true, Action::stop, true, false, true, true},
      {Phase::recording, "Recording", "0:42", "Stop", true, Action::stop, true, true, true, true},
      {Phase::stopping, "Stopping…", "0:42", "…", false, Action::none, true, false, false, false},
      {Phase::finalizing, "Finalizing…", "0:42", "…", false, Action::start, true, false, false, false},
      {Phase::done, "Done", "0:42", "Record", true, Action::start, false, false, false, false},
      {Phase::failed, "Failed", "", "Record", true, Action::start, false, false, false, false},
  };
  RecordingPopover popover;
  for (const auto& c : cases) {
    popover.apply(inPhase(c.phase));
    const int phase = static_cast<int>(c.phase);
    EXPECT_EQ(popover.phaseLabel()->text(), QString::fromUtf8(c.label)) << phase;
    EXPECT_EQ(popover.subtitle()->fullText(), QString::fromUtf8(c.subtitle)) << phase;
    EXPECT_EQ(popover.mainButton()->text(), QString::fromUtf8(c.button)) << phase;
    EXPECT_EQ(popover.mainButton()->isEnabled(), c.enabled) << phase;
    EXPECT_EQ(PopoverTexts::mainAction(c.phase), c.action) << phase;
    EXPECT_EQ(shown(popover, popover.captureSection()), c.capture) << phase;
    EXPECT_EQ(popover.micMeter()->isActive(), c.micActive) << phase;
    EXPECT_EQ(popover.sysMeter()->isActive(), c.sysActive) << phase;
    EXPECT_EQ(shown(popover, popover.captureWindowButton()), c.captureWindow) << phase;
    EXPECT_FALSE(shown(popover, popover.savedBlock())) << phase;
    EXPECT_FALSE(shown(popover, popover.errorLine())) << phase;
  }
}

TEST(RecordingPopover, IdleSinceLaunchShowsAGreyDotAndNothingElse) {
  RecordingPopover popover;
  popover.apply(PopoverState{});
  EXPECT_EQ(popover.subtitle()->fullText(), QString());
  EXPECT_NEAR(popover.phaseDot()->colour().alphaF(), 0.4, 0.01);
  EXPECT_FALSE(shown(popover, popover.processingFooter()));
  EXPECT_FALSE(shown(popover, popover.permissionBanner()));
  EXPECT_FALSE(shown(popover, popover.modelBanner()));
}

TEST(RecordingPopover, PickersAndWindowRow) {
  RecordingPopover popover;
  PopoverState state = inPhase(Phase::recording);
  state.controller.meetingAppDeviceName = QStringLiteral("Headset");
  popover.apply(state);
  EXPECT_FALSE(shown(popover, popover.micPickerRow()));
  EXPECT_FALSE(shown(popover, popover.outputBlock())) << "no output list, no meeting-app line either";

  state.controller.micDevices = {QStringLiteral("USB Mic"), QStringLiteral("Built-in")};
  state.controller.selectedMicDevice = QStringLiteral("Built-in");
  state.controller.outputDevices = {{3, QStringLiteral("sink.a"), QStringLiteral("Speakers"), false},
                                    {7, QStringLiteral("sink.b"), QStringLiteral("Loopback"), true}};
  state.controller.captureDeviceID = 7;
  state.controller.windowCaptureActive = true;
  popover.apply(state);
  ASSERT_TRUE(shown(popover, popover.micPickerRow()));
  EXPECT_EQ(popover.micPicker()->itemText(0), QStringLiteral("Default"));
  EXPECT_EQ(popover.micPicker()->currentText(), QStringLiteral("Built-in"));
  EXPECT_EQ(popover.outputPicker()->itemText(1), QStringLiteral("Loopback ⚠︎"));
  EXPECT_EQ(popover.outputPicker()->currentText(), QStringLiteral("Loopback ⚠︎"));
  EXPECT_EQ(popover.meetingAppLine()->text(), QStringLiteral("Meeting app → Headset"));
  EXPECT_TRUE(shown(popover, popover.virtualNote())) << "the ⚠︎ of the chosen device is explained";
  EXPECT_EQ(popover.virtualNote()->text(), QStringLiteral("⚠︎ A virtual output: it may not carry the call's sound. "
                                                          "Pick the device you hear the call on."));
  state.controller.captureDeviceID = 3;
  popover.apply(state);
  EXPECT_FALSE(shown(popover, popover.virtualNote()));
  state.controller.captureDeviceID = 7;
  popover.apply(state);
  EXPECT_EQ(popover.windowTitle()->fullText(), QStringLiteral("capturing"));
  EXPECT_FALSE(shown(popover, popover.captureWindowButton()));

  QSignalSpy mic(&popover, &RecordingPopover::micDeviceChosen);
  QSignalSpy output(&popover, &RecordingPopover::outputDeviceChosen);
  Q_EMIT popover.micPicker()->activated(0);
  Q_EMIT popover.outputPicker()->activated(1);
  ASSERT_EQ(mic.size(), 1);
  EXPECT_EQ(mic.at(0).at(0).toString(), QString()) << "Default passes the empty name";
  ASSERT_EQ(output.size(), 1);
  EXPECT_EQ(output.at(0).at(0).toUInt(), 7U);
}

TEST(RecordingPopover, WarningsSavedFilesAndError) {
  RecordingPopover popover;
  PopoverState state = inPhase(Phase::recording);
  state.controller.micCaptureWarning = QStringLiteral("The microphone has been silent for 10 seconds.");
  state.controller.lastSavedMic = QStringLiteral("/data/audio/1a2b.mic.opus");
  popover.apply(state);
  EXPECT_TRUE(shown(popover, popover.micWarning()));
  EXPECT_FALSE(shown(popover, popover.sysWarning()));
  EXPECT_FALSE(shown(popover, popover.savedBlock())) << "one saved file is not enough";

  state = inPhase(Phase::done);
  state.controller.lastSavedMic = QStringLiteral("/data/audio/1a2b.mic.opus");
  state.controller.lastSavedSys = QStringLiteral("/data/audio/1a2b.sys.opus");
  state.controller.lastError = QStringLiteral("transcribe queue: key missing");
  popover.apply(state);
  EXPECT_TRUE(shown(popover, popover.savedBlock()));
  EXPECT_TRUE(shown(popover, popover.errorLine()));
  EXPECT_EQ(popover.errorLine()->text(), QStringLiteral("transcribe queue: key missing"));
}

TEST(RecordingPopover, PermissionBanner) {
  RecordingPopover popover;
  PopoverState state;
  state.permission = NotificationPermission::notDetermined;
  popover.apply(state);
  ASSERT_TRUE(shown(popover, popover.permissionBanner()));
  EXPECT_EQ(popover.permissionBanner()->title()->text(), QStringLiteral("Allow notifications?"));
  EXPECT_TRUE(shown(popover, popover.requestButton()));
  state.permission = NotificationPermission::denied;
  popover.apply(state);
  EXPECT_EQ(popover.permissionBanner()->title()->text(), QStringLiteral("Notifications disabled"));
  EXPECT_EQ(PopoverTexts::permissionBanner(state.permission)->icon, QStringLiteral("bell.slash.fill"));
  EXPECT_FALSE(shown(popover, popover.requestButton()));
  state.permission = NotificationPermission::authorized;
  popover.apply(state);
  EXPECT_FALSE(shown(popover, popover.permissionBanner()));
}

TEST(RecordingPopover, LowDiskBannerWhileRecording) {
  RecordingPopover popover;
  PopoverState state = inPhase(Phase::recording);
  popover.apply(state);
  EXPECT_FALSE(shown(popover, popover.diskBanner()));
  state.controller.diskWarning = QStringLiteral("Disk almost full — about 4 min of recording left");
  popover.apply(state);
  ASSERT_TRUE(shown(popover, popover.diskBanner()));
  EXPECT_EQ(popover.diskBanner()->title()->text(), QStringLiteral("Disk almost full — about 4 min of recording left"));
  EXPECT_TRUE(popover.mainButton()->isEnabled()) << "the recording can still be stopped";
}

TEST(RecordingPopover, AnUnusableLibraryBlocksRecordingButNotStopping) {
  RecordingPopover popover;
  const QString problem = QStringLiteral("The library in /data/Minutari cannot be written: Read-only file system");
  for (Phase phase : {Phase::idle, Phase::done, Phase::failed, Phase::recording}) {
    PopoverState state = inPhase(phase);
    state.controller.libraryProblem = problem;
    popover.apply(state);
    ASSERT_TRUE(shown(popover, popover.libraryBanner())) << int(phase);
    EXPECT_EQ(popover.libraryBanner()->text()->text(), problem);
    EXPECT_EQ(popover.mainButton()->isEnabled(), phase == Phase::recording) << int(phase);
  }
  popover.apply(inPhase(Phase::idle));
  EXPECT_FALSE(shown(popover, popover.libraryBanner()));
  EXPECT_TRUE(popover.mainButton()->isEnabled());
}

TEST(RecordingPopover, ModelDownloadBanner) {
  RecordingPopover popover;
  PopoverState state;
  state.controller.modelDownloadStatus = ModelDownloadStatus::downloading;
  state.controller.modelDownloadProgress = 0.426F;
  popover.apply(state);
  ASSERT_TRUE(shown(popover, popover.modelBanner()));
  EXPECT_EQ(popover.modelBanner()->progressLine()->text(), QStringLiteral("43% of ~574 MB"));
  EXPECT_EQ(ModelTexts::downloadLine(1.0F, 2), QStringLiteral("100% of ~1.1 GB"));
  EXPECT_EQ(ModelTexts::downloadLine(0.0F, 3), QStringLiteral("0% of ~3.0 GB"));
  EXPECT_EQ(ModelTexts::downloadLine(0.5F, 9), QStringLiteral("50% of ~0 MB"));

  // A failure is the model status row's alone.
  for (auto status : {ModelDownloadStatus::failed, ModelDownloadStatus::idle, ModelDownloadStatus::done}) {
    state.controller.modelDownloadStatus = status;
    popover.apply(state);
    EXPECT_FALSE(shown(popover, popover.modelBanner())) << int(status);
  }
}

TEST(RecordingPopover, ModelFooterAndStorage) {
  RecordingPopover popover;
  PopoverState state;
  popover.apply(state);
  const ModelFooter& footer = *popover.modelFooter();
  EXPECT_EQ(footer.statusTitle()->text(), QStringLiteral("Whisper: not downloaded"));
  EXPECT_FALSE(shown(popover, footer.percentage()));
  EXPECT_FALSE(shown(popover, footer.retry()));
  EXPECT_EQ(popover.storageBlock()->audio()->value(), QStringLiteral("0 bytes"));
  EXPECT_EQ(popover.storageBlock()->calls()->value(), QStringLiteral("0"));

  state.controller.modelDownloadStatus = ModelDownloadStatus::downloading;
  state.settings.whisperModel = 2;
  state.controller.modelDownloadProgress = 0.42F;
  popover.apply(state);
  EXPECT_EQ(footer.statusTitle()->text(), QStringLiteral("Whisper: downloading (~1.1 GB)"));
  EXPECT_EQ(footer.percentage()->text(), QStringLiteral("42%"));

  state.controller.modelDownloadStatus = ModelDownloadStatus::failed;
  popover.apply(state);
  EXPECT_EQ(footer.statusTitle()->text(), QStringLiteral("Can't download the Whisper model: unknown error"));
  EXPECT_TRUE(shown(popover, footer.retry()));
  QSignalSpy retried(&popover, &RecordingPopover::retryModelRequested);
  footer.retry()->click();
  EXPECT_EQ(retried.size(), 1);

  state.controller.modelDownloadStatus = ModelDownloadStatus::done;
  state.settings.whisperModel = 0;
  state.disk = {1234567, 2000, 999, 3};
  popover.apply(state);
  EXPECT_FALSE(shown(popover, footer.statusRow()));
  EXPECT_EQ(footer.transcription()->value(), QStringLiteral("Turbo Q5 (574 MB)"));
  EXPECT_EQ(footer.summary()->value(), QStringLiteral("Off"));
  EXPECT_EQ(popover.storageBlock()->audio()->value(), QStringLiteral("1.2 MB"));
  EXPECT_EQ(popover.storageBlock()->calls()->value(), QStringLiteral("3"));
}

// Offline: the model host refuses connections and the transcription that needed the model failed too. The
// popover names the model's failure once, in plain words, with its Retry; the recording itself is done.
TEST(RecordingPopover, AnUnreachableModelHostIsSaidOnce) {
  RecordingPopover popover;
  PopoverState state = inPhase(Phase::done);
  state.controller.modelDownloadStatus = ModelDownloadStatus::failed;
  state.controller.modelDownloadError = QStringLiteral(
      "ensure model: model HTTP GET: Couldn't connect to server: Failed to connect to huggingface.co port 443 after "
      "3 ms: Connection refused");
  state.controller.lastSavedMic = QStringLiteral("/data/audio/1a2b.mic.opus");
  state.controller.lastSavedSys = QStringLiteral("/data/audio/1a2b.sys.opus");
  popover.apply(state);
  QStringList mentions;
  for (const QLabel* label : popover.findChildren<QLabel*>()) {
    if (shown(popover, label) && label->text().contains(QStringLiteral("huggingface.co"))) mentions.append(label->text());
  }
  EXPECT_EQ(mentions, QStringList{QStringLiteral("Can't download the Whisper model: no connection to huggingface.co. "
                                                 "Check your connection, then Retry.")});
  EXPECT_TRUE(shown(popover, popover.modelFooter()->retry()));
  EXPECT_FALSE(shown(popover, popover.modelBanner()));
  EXPECT_FALSE(shown(popover, popover.errorLine()));
  QStringList retries;
  for (const QPushButton* button : popover.findChildren<QPushButton*>()) {
    if (shown(popover, button) && button->text() == QStringLiteral("Retry")) retries.append(button->text());
  }
  EXPECT_EQ(retries.size(), 1);
}

// Style sheets apply when a widget is polished; the first opening must not be measured without them.
TEST(RecordingPopover, OpensWithTheSameGeometryEveryTime) {
  PopoverState state = inPhase(Phase::done);
  state.permission = NotificationPermission::denied;
  state.controller.modelDownloadStatus = ModelDownloadStatus::downloading;
  RecordingPopover popover;
  const auto layout = [&popover] {
    QList<QRect> frames{popover.geometry()};
    for (const QWidget* part : popover.findChildren<QWidget*>()) {
      if (part->isVisibleTo(&popover)) frames.append(QRect(part->mapTo(&popover, QPoint()), part->size()));
    }
    return frames;
  };
  popover.apply(state);
  popover.show();
  const QList<QRect> first = layout();
  popover.hide();
  popover.apply(state);
  popover.show();
  EXPECT_EQ(layout(), first);
  const QLabel* bannerText = popover.permissionBanner()->text();
  EXPECT_GE(bannerText->height(), bannerText->heightForWidth(bannerText->width())) << "the banner's lines are not clipped";
}

// The popover is measured before it is shown (it is placed at the tray item by its size): every wrapped line
// counts towards that height, also with the recording's sections shown.
TEST(RecordingPopover, IsMeasuredWithItsWrappedLinesBeforeItIsShown) {
  PopoverState state = inPhase(Phase::recording);
  state.permission = NotificationPermission::notDetermined;
  state.controller.modelDownloadStatus = ModelDownloadStatus::downloading;
  state.controller.sysCaptureWarning = QStringLiteral("No system audio for 10 seconds. Is the meeting app playing?");
  RecordingPopover popover;
  popover.apply(state);
  ASSERT_FALSE(popover.isVisible());
  EXPECT_GE(popover.height(), popover.heightForWidth(popover.width())) << "a wrapped line is cut off";
}

// However long a refusal, a banner or an error is, every one of its lines is shown: nothing is cut at the
// top, the bottom or the side, and the popover is tall enough for all of them.
TEST(RecordingPopover, LongTextsWrapInFull) {
  QString words;
  for (int word = 0; words.size() < 300; ++word) words += QStringLiteral("reason%1 ").arg(word);
  // A path is one word wider than any line.
  const QString path = QStringLiteral("/home/someone/.local/share/Minutari/models/large-v3-encoder.int8.onnx.partial");
  PopoverState state = inPhase(Phase::recording);
  state.controller.modelDownloadStatus = ModelDownloadStatus::failed;
  state.controller.modelDownloadError = words;
  state.controller.diskWarning = words;
  state.controller.libraryProblem = words + path;
  state.controller.lastError = path + QLatin1Char(' ') + words;
  RecordingPopover popover;
  popover.apply(state);
  popover.show();
  const QList<const QLabel*> labels{popover.modelFooter()->statusTitle(), popover.diskBanner()->title(),
                                    popover.libraryBanner()->text(), popover.errorLine()};
  for (const QLabel* label : labels) {
    SCOPED_TRACE(label->text().toStdString());
    ASSERT_TRUE(shown(popover, label));
    const QRect room = label->contentsRect();
    const QRect onPopover(label->mapTo(&popover, QPoint()), label->size());
    EXPECT_TRUE(popover.contentsRect().contains(onPopover)) << "a line runs past the popover's side";
    EXPECT_GE(room.height(), label->heightForWidth(label->width())) << "the label got fewer lines than it needs";
    if (label->text().contains(path)) continue;
    // Lines of words break as a text layout breaks them; every one of them is in the label's room.
    const QRect needed =
        label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text());
    EXPECT_GT(needed.height(), 3 * label->fontMetrics().lineSpacing()) << "the text takes several lines";
    EXPECT_GE(room.height(), needed.height()) << "a line is cut off at the top or the bottom";
  }
  EXPECT_GE(popover.height(), popover.heightForWidth(popover.width()));
}

// Several failures are told one a line: each line of the text starts a line of the label, however wide it is.
TEST(WrappedLabel, EachLineOfItsTextStartsALineOfItsOwn) {
  WrappedLabel label;
  label.setText(QStringLiteral("Summary failed\nCategory suggestions failed"));
  const int wide = 40 * label.fontMetrics().horizontalAdvance(label.text());
  EXPECT_GE(label.heightForWidth(wide), 2 * label.fontMetrics().lineSpacing());
}

TEST(ModelTexts, SummaryAndTranscriptionFallbacks) {
  struct Case {
    uint8_t backend;
    uint8_t qwen;
    const char* model;
    const char* text;
  };
  const Case cases[] = {{0, 0, "", "Off"},          {9, 0, "", "Off"},          {1, 1, "", "Qwen 2.5-3B"},
                        {1, 6, "", "Gemma 3 27B"},  {1, 7, "", "Qwen"},         {2, 0, "", "Anthropic"},
                        {2, 0, "claude-x", "claude-x"}, {3, 0, "", "OpenAI"},   {4, 0, "", "LM Studio"}};
  for (const auto& c : cases) {
    CoreSettings settings;
    settings.summaryBackend = c.backend;
    settings.qwenModel = c.qwen;
    settings.anthropicModel = settings.openaiModel = settings.localServerModel = QString::fromUtf8(c.model);
    EXPECT_EQ(ModelTexts::summaryModelText(settings), QString::fromUtf8(c.text)) << int(c.backend) << " " << int(c.qwen);
  }
  CoreSettings unknown;
  unknown.whisperModel = 4;
  EXPECT_EQ(ModelTexts::transcriptionModelText(unknown), QStringLiteral("Whisper"));
  ControllerState downloading;
  downloading.modelDownloadStatus = ModelDownloadStatus::downloading;
  EXPECT_EQ(ModelTexts::modelStatusRow(downloading, unknown).title, QStringLiteral("Whisper: downloading "));
}

TEST(RecordingPopover, ProcessingFooterFollowsSavingThenProcessing) {
  RecordingPopover popover;
  PopoverState state = inPhase(Phase::finalizing);
  state.controller.detailedStatusText = QStringLiteral("Saving audio… 50%");
  state.controller.saveProgress = 0.5F;
  state.controller.transcribeProgress = 0.9F;
  popover.apply(state);
  ASSERT_TRUE(shown(popover, popover.processingFooter()));
  EXPECT_EQ(popover.processingFooter()->progress()->value(), 500);
  state.controller.phase = Phase::done;
  state.controller.transcribePreviewPhrase = QStringLiteral("and that is the plan");
  popover.apply(state);
  EXPECT_EQ(popover.processingFooter()->progress()->value(), 900);
  EXPECT_EQ(popover.processingFooter()->preview()->fullText(), QStringLiteral("“and that is the plan”"));
}

TEST(PopoverTexts, StorageIsDecimalAndZeroIsANumber) {
  EXPECT_EQ(PopoverTexts::formatBytes(0), QStringLiteral("0 bytes"));
  EXPECT_EQ(PopoverTexts::formatBytes(999), QStringLiteral("999 bytes"));
  EXPECT_EQ(PopoverTexts::formatBytes(1500000), QStringLiteral("1.5 MB"));
  EXPECT_EQ(PopoverTexts::formatBytes(2000000000), QStringLiteral("2.0 GB"));
}

TEST(RecordingPopover, ANoteSaysWhyAControlDidNothingUntilThePopoverCloses) {
  RecordingPopover popover;
  popover.apply(inPhase(Phase::recording));
  popover.show();
  const int height = popover.height();
  const QString why = QStringLiteral("No window to capture.");
  popover.tellCaptureWindow(why);
  QLabel* note = popover.captureWindowNote();
  ASSERT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), why);
  EXPECT_GT(popover.height(), height);
  // Below the button the user pressed.
  const QPoint button = popover.captureWindowButton()->mapTo(&popover, QPoint(0, popover.captureWindowButton()->height()));
  EXPECT_GE(note->mapTo(&popover, QPoint()).y(), button.y());
  EXPECT_TRUE(note->textInteractionFlags() & Qt::TextSelectableByKeyboard);
  popover.hide();
  popover.show();
  EXPECT_FALSE(note->isVisible());
}

TEST(RecordingPopover, PressesAskForTheirActions) {
  RecordingPopover popover;
  popover.apply(PopoverState{});
  QSignalSpy main(&popover, &RecordingPopover::mainButtonPressed);
  QSignalSpy library(&popover, &RecordingPopover::openLibraryRequested);
  QSignalSpy files(&popover, &RecordingPopover::showFilesRequested);
  QSignalSpy quit(&popover, &RecordingPopover::quitRequested);
  popover.mainButton()->click();
  for (QPushButton* button : popover.findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("Open Library") || button->text() == QStringLiteral("Show Files") ||
        button->text() == QStringLiteral("Quit"))
      button->click();
  }
  EXPECT_EQ(main.size(), 1);
  EXPECT_EQ(library.size(), 1);
  EXPECT_EQ(files.size(), 1);
  EXPECT_EQ(quit.size(), 1);
}

}  // namespace
}  // namespace minutari::app
