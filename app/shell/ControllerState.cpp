#include "app/shell/ControllerState.h"

#include "app/recording/RecordingController.h"

namespace minutari::app {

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
      .micDevices = controller.micDevices(),
      .selectedMicDevice = controller.selectedMicDevice(),
      .outputDevices = controller.outputDevices(),
      .captureDeviceID = controller.captureDeviceID(),
      .meetingAppDeviceName = controller.meetingAppDeviceName(),
      .windowCaptureActive = controller.windowCaptureActive(),
      .windowCaptureTitle = controller.windowCaptureTitle(),
      .lastSavedMic = controller.lastSavedMic(),
      .lastSavedSys = controller.lastSavedSys(),
      .saveProgress = controller.saveProgress(),
      .transcribeStage = controller.transcribeStage(),
      .transcribeProgress = controller.transcribeProgress(),
      .transcribeQueueDepth = controller.transcribeQueueDepth(),
      .trayStatusLabel = controller.trayStatusLabel(),
      .transcribeStageLabel = controller.transcribeStageLabel(),
      .detailedStatusText = controller.detailedStatusText(),
      .transcribeTimecode = controller.transcribeTimecode(),
      .transcribePreviewPhrase = controller.transcribePreviewPhrase(),
      .exportStatus = controller.exportStatus(),
      .modelDownloadStatus = controller.modelDownloadStatus(),
      .modelDownloadProgress = controller.modelDownloadProgress(),
      .modelDownloadError = controller.modelDownloadError(),
  };
}

}  // namespace minutari::app
