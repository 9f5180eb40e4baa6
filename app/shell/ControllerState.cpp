#include "app/shell/ControllerState.h"

#include "app/recording/RecordingController.h"

namespace minutari::app {

namespace {

bool transcriptionFailed(const RecordingController& controller) {
  const std::optional<QString> recording = controller.recordingId();
  const auto outcome = recording ? controller.processing().transcriptionOutcome(*recording) : std::nullopt;
  return outcome && outcome->kind == TranscriptionOutcomes::Kind::failed;
}

}  // namespace

ControllerState stateOf(const RecordingController& controller) {
  return ControllerState{
      .phase = controller.phase(),
      .micLevel = controller.micLevel(),
      .sysLevel = controller.sysLevel(),
      .durationSecs = controller.durationSecs(),
      .elapsedSinceStartSecs = controller.elapsedSinceStartSecs(),
      .recordingId = controller.recordingId(),
      .lastError = controller.lastError(),
      .micCaptureWarning = controller.micCaptureWarning(),
      .sysCaptureWarning = controller.sysCaptureWarning(),
      .diskWarning = controller.diskWarning(),
      .libraryProblem = controller.libraryProblem(),
      .micDevices = controller.devices().micDevices(),
      .selectedMicDevice = controller.devices().selectedMicDevice(),
      .outputDevices = controller.devices().outputDevices(),
      .captureDeviceID = controller.devices().captureDeviceID(),
      .meetingAppDeviceName = controller.devices().meetingAppDeviceName(),
      .windowCaptureActive = controller.windowCapture().windowCaptureActive(),
      .windowCaptureTitle = controller.windowCapture().windowCaptureTitle(),
      .lastSavedMic = controller.lastSavedMic(),
      .lastSavedSys = controller.lastSavedSys(),
      .saveProgress = controller.saveProgress(),
      .transcribeStage = controller.processing().transcribeStage(),
      .transcriptionFailed = transcriptionFailed(controller),
      .transcribeProgress = controller.processing().transcribeProgress(),
      .transcribeQueueDepth = controller.processing().transcribeQueueDepth(),
      .trayStatusLabel = controller.trayStatusLabel(),
      .transcribeStageLabel = controller.processing().transcribeStageLabel(),
      .detailedStatusText = controller.detailedStatusText(),
      .transcribeTimecode = controller.processing().transcribeTimecode(),
      .transcribePreviewPhrase = controller.processing().transcribePreviewPhrase(),
      .followUpFailure = controller.processing().followUpFailure(),
      .modelDownloadStatus = controller.models().modelDownloadStatus(),
      .modelDownloadProgress = controller.models().modelDownloadProgress(),
      .modelDownloadError = controller.models().modelDownloadError(),
  };
}

}  // namespace minutari::app
