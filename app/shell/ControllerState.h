#pragma once

#include "app/platform/pulse/AudioDevices.h"
#include "app/recording/RecordingStates.h"
#include "app/support/FilePath.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace minutari::app {

class RecordingController;

// What the tray item and the popover show of the recording controller, read at one moment, so that
// what they draw is a plain function of it.
struct ControllerState {
  Phase phase = Phase::idle;
  float micLevel = 0.0F;
  float sysLevel = 0.0F;
  quint64 durationSecs = 0;
  double elapsedSinceStartSecs = 0.0;
  std::optional<QString> recordingId;
  std::optional<QString> lastError;
  std::optional<QString> micCaptureWarning;
  std::optional<QString> sysCaptureWarning;
  std::optional<QString> diskWarning;
  std::optional<QString> libraryProblem;
  QStringList micDevices;
  QString selectedMicDevice;
  QList<AudioOutputDevice> outputDevices;
  uint32_t captureDeviceID = 0;
  QString meetingAppDeviceName;
  bool windowCaptureActive = false;
  QString windowCaptureTitle;
  std::optional<FilePath> lastSavedMic;
  std::optional<FilePath> lastSavedSys;
  float saveProgress = 0.0F;
  TranscribeStage transcribeStage = TranscribeStage::idle;
  // The transcription of the recording just saved failed: the recording is kept but not done with.
  bool transcriptionFailed = false;
  float transcribeProgress = 0.0F;
  quint64 transcribeQueueDepth = 0;
  QString trayStatusLabel;
  std::optional<QString> transcribeStageLabel;
  std::optional<QString> detailedStatusText;
  std::optional<QString> transcribeTimecode;
  std::optional<QString> transcribePreviewPhrase;
  std::optional<QString> followUpFailure;
  ModelDownloadStatus modelDownloadStatus = ModelDownloadStatus::idle;
  float modelDownloadProgress = 0.0F;
  std::optional<QString> modelDownloadError;
};

ControllerState stateOf(const RecordingController& controller);

}  // namespace minutari::app
