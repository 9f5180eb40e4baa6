#pragma once

#include "app/platform/pulse/AudioDevices.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace minutari::app {

class DefaultOutputWatcher;
class SystemAudioRecorder;
class SystemTap;

// The devices of a recording: the output devices to choose from, the one whose sound is captured, the one
// the meeting application plays on, and the microphones. During a recording the capture follows the
// default output as it changes, until the user chooses a device by hand. Lives on the GUI thread.
class CaptureDevices : public QObject {
  Q_OBJECT
  Q_PROPERTY(QList<AudioOutputDevice> outputDevices READ outputDevices NOTIFY outputDevicesChanged)
  Q_PROPERTY(uint32_t captureDeviceID READ captureDeviceID NOTIFY captureDeviceIDChanged)
  Q_PROPERTY(QString meetingAppDeviceName READ meetingAppDeviceName NOTIFY meetingAppDeviceNameChanged)
  Q_PROPERTY(QStringList micDevices READ micDevices NOTIFY micDevicesChanged)
  Q_PROPERTY(QString selectedMicDevice READ selectedMicDevice NOTIFY selectedMicDeviceChanged)

 public:
  // Whether a recording is preparing or recording: only then does a change of device move the capture.
  using Capturing = std::function<bool()>;

  CaptureDevices(SystemAudioRecorder& recorder, Capturing capturing, QObject* parent = nullptr);
  ~CaptureDevices() override;

  // The output device the meeting application's process plays to; 0 when none.
  static uint32_t meetingApplicationDevice(qint32 pid);
  // The meeting's own device when it is a real one, else the default output; a pre-armed tap is kept only
  // when it already listens to that device.
  static uint32_t chooseCaptureDevice(uint32_t meetingDevice, std::shared_ptr<SystemTap>& tap);

  // A recording starts capturing `capture` (0 for none) for a meeting application playing on `meetingApp`;
  // from now on the capture follows the default output.
  void beginRecording(uint32_t capture, uint32_t meetingApp);
  // The recording no longer follows the default output.
  void endRecording();
  // The user's choice: the capture stays on it.
  void selectOutputDevice(uint32_t id);
  void refreshMicDevices();
  // The capture listens to `device` now; 0 says nothing.
  void captured(uint32_t device);

  QList<AudioOutputDevice> outputDevices() const { return outputDevices_; }
  uint32_t captureDeviceID() const { return captureDeviceID_; }
  QString meetingAppDeviceName() const { return meetingAppDeviceName_; }
  QStringList micDevices() const { return micDevices_; }
  QString selectedMicDevice() const { return selectedMicDevice_; }

 Q_SIGNALS:
  // Any published value changed.
  void changed();
  void outputDevicesChanged();
  void captureDeviceIDChanged();
  void meetingAppDeviceNameChanged();
  void micDevicesChanged();
  void selectedMicDeviceChanged();

 private:
  void handleDefaultOutputChanged();

  SystemAudioRecorder& recorder_;
  Capturing capturing_;
  QList<AudioOutputDevice> outputDevices_;
  uint32_t captureDeviceID_ = 0;
  QString meetingAppDeviceName_;
  QStringList micDevices_;
  QString selectedMicDevice_;
  bool followsDefaultOutput_ = true;
  std::unique_ptr<DefaultOutputWatcher> outputListener_;
};

}  // namespace minutari::app
