#include "app/shell/RecordingPopover.h"
#include "tests/app/screenshots/Screenshots.h"

namespace minutari::app {

namespace {

// A state that fills every section the phase shows.
PopoverState stateIn(Phase phase) {
  PopoverState state;
  ControllerState& controller = state.controller;
  controller.phase = phase;
  if (phase != Phase::idle) controller.recordingId = QStringLiteral("1a2b3c4d-5e6f-4000-8000-000000000000");
  controller.durationSecs = 754;
  controller.micLevel = 0.08F;
  controller.sysLevel = 0.45F;
  controller.micDevices = {QStringLiteral("USB Headset Microphone"), QStringLiteral("Built-in Audio Analog Stereo")};
  controller.outputDevices = {{1, QStringLiteral("alsa_output.analog"), QStringLiteral("Built-in Audio Analog Stereo"), false},
                              {2, QStringLiteral("null"), QStringLiteral("Null Output"), true}};
  controller.captureDeviceID = 1;
  controller.meetingAppDeviceName = QStringLiteral("Built-in Audio Analog Stereo");
  controller.windowCaptureActive = phase == Phase::recording;
  controller.windowCaptureTitle = QStringLiteral("Weekly planning — Zoom Meeting");
  controller.saveProgress = 0.62F;
  if (phase == Phase::finalizing) controller.detailedStatusText = QStringLiteral("Saving audio… 62%");
  if (phase == Phase::done) {
    controller.lastSavedMic = QStringLiteral("/home/user/.local/share/Minutari/audio/20261212_1957.mic.opus");
    controller.lastSavedSys = QStringLiteral("/home/user/.local/share/Minutari/audio/20261212_1957.sys.opus");
    controller.transcribeStage = TranscribeStage::transcribingMic;
    controller.transcribeProgress = 0.37F;
    controller.detailedStatusText = QStringLiteral("Transcribing your microphone — 37%");
    controller.transcribeTimecode = QStringLiteral("4:12 / 12:34");
    controller.transcribePreviewPhrase = QStringLiteral("so we move the launch to the second week of March and review again");
  }
  if (phase == Phase::failed) controller.lastError = QStringLiteral("No system audio arrived within 5 seconds.");
  controller.modelDownloadStatus = ModelDownloadStatus::done;
  state.settings.summaryBackend = 1;
  state.settings.qwenModel = 1;
  state.disk = {734003200, 1288490188, 5242880, 42};
  return state;
}

}  // namespace

Scene popoverScene(Phase phase, bool banners) {
  auto popover = std::make_shared<RecordingPopover>();
  PopoverState state = stateIn(phase);
  if (banners) {
    state.permission = NotificationPermission::notDetermined;
    state.controller.modelDownloadStatus = ModelDownloadStatus::downloading;
    state.controller.modelDownloadProgress = 0.426F;
    state.controller.sysCaptureWarning = QStringLiteral("No system audio for 10 seconds. Is the meeting app playing?");
  }
  popover->apply(state);
  return {popover.get(), popover};
}

Scene popoverNotesScene() {
  auto popover = std::make_shared<RecordingPopover>();
  PopoverState state = stateIn(Phase::preparing);
  popover->apply(state);
  popover->tellCaptureWindow(QStringLiteral(
      "No window to capture: only a window with a title, on the screen and at least 320 × 240 can be recorded."));
  popover->tellShowFiles(QStringLiteral("No file manager could show the recordings folder. It is "
                                        "/home/user/.local/share/Minutari/audio"));
  return {popover.get(), popover};
}

namespace {

// Done, and the worker's last job failed: nothing is processing any more.
PopoverState stateAfterFailedJob() {
  PopoverState state = stateIn(Phase::done);
  state.controller.transcribeStage = TranscribeStage::failed;
  state.controller.detailedStatusText.reset();
  state.controller.transcribeTimecode.reset();
  state.controller.transcribePreviewPhrase.reset();
  return state;
}

}  // namespace

Scene popoverOfflineScene() {
  auto popover = std::make_shared<RecordingPopover>();
  PopoverState state = stateAfterFailedJob();
  state.controller.modelDownloadStatus = ModelDownloadStatus::failed;
  state.controller.modelDownloadError = QString::fromUtf8(offlineModelError);
  popover->apply(state);
  return {popover.get(), popover};
}

Scene popoverLongTextsScene() {
  auto popover = std::make_shared<RecordingPopover>();
  PopoverState state = stateIn(Phase::failed);
  state.controller.lastError = QStringLiteral(
      "Can't write the recording to /home/user/.local/share/Minutari/audio/1a2b3c4d-5e6f-4000-8000-000000000000.mic.wav: "
      "No space left on device. The part recorded until then is kept; free some space and record again.");
  state.controller.libraryProblem = QStringLiteral(
      "The library in /media/user/External Drive/Meetings/Minutari cannot be written: Read-only file system. "
      "Check that the drive is mounted for writing, then restart Minutari.");
  state.controller.diskWarning = QStringLiteral("Disk almost full — about 4 min of recording left on the drive that "
                                                "holds the library. Free some space to keep recording.");
  state.controller.modelDownloadStatus = ModelDownloadStatus::failed;
  state.controller.modelDownloadError =
      QStringLiteral("download large-v3-turbo-q5_0: the downloaded model was damaged (its checksum does not match)");
  popover->apply(state);
  return {popover.get(), popover};
}

Scene popoverFollowUpFailureScene() {
  auto popover = std::make_shared<RecordingPopover>();
  PopoverState state = stateAfterFailedJob();
  state.controller.followUpFailure = QStringLiteral(
      "Summary failed: Local server at http://127.0.0.1:8080/v1: openai-compatible POST: Timeout was reached: "
      "Operation timed out after 120000 milliseconds with 0 bytes received\n"
      "Category suggestions failed: Local server at http://127.0.0.1:8080/v1: HTTP 500 Internal Server Error: "
      "model failed to load");
  popover->apply(state);
  return {popover.get(), popover};
}

}  // namespace minutari::app
