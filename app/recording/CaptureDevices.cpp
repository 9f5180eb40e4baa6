#include "app/recording/CaptureDevices.h"

#include "app/bridge/CoreValues.h"
#include "app/platform/pulse/DefaultOutputWatcher.h"
#include "app/recording/MeetingApplication.h"
#include "app/support/Logging.h"
#include "app/support/Published.h"
#include "app/system_audio/SystemAudioRecorder.h"
#include "app/system_audio/SystemTap.h"

namespace minutari::app {

namespace {

std::optional<AudioOutputDevice> deviceWithID(const QList<AudioOutputDevice>& devices, uint32_t id) {
  for (const auto& device : devices) {
    if (device.id == id) return device;
  }
  return std::nullopt;
}

}  // namespace

CaptureDevices::CaptureDevices(SystemAudioRecorder& recorder, Capturing capturing, QObject* parent)
    : QObject(parent), recorder_(recorder), capturing_(std::move(capturing)) {}

CaptureDevices::~CaptureDevices() = default;

uint32_t CaptureDevices::meetingApplicationDevice(qint32 pid) {
  const uint32_t device = MeetingApplication::outputDevice(pid);
  const auto named = deviceWithID(AudioDevices::outputs(), device);
  const QString name = device == 0 ? QStringLiteral("?") : named ? named->name : QString();
  qCInfo(lcRecordingController).noquote()
      << QStringLiteral("system tap: meeting pid=%1 device=%2 '%3'").arg(pid).arg(device).arg(name);
  return device;
}

uint32_t CaptureDevices::chooseCaptureDevice(uint32_t meetingDevice, std::shared_ptr<SystemTap>& tap) {
  const auto defaultOutput = AudioDevices::defaultOutput();
  uint32_t device = defaultOutput ? defaultOutput->id : 0;
  const auto meeting = deviceWithID(AudioDevices::outputs(), meetingDevice);
  if (meetingDevice != 0 && meeting && !meeting->isVirtual) device = meetingDevice;
  // An armed tap always wraps a device, so none is kept when there is no device to capture.
  if (tap && tap->wrappedOutputDevice() != device) {
    tap->invalidate();
    tap.reset();
  }
  return device;
}

void CaptureDevices::beginRecording(uint32_t capture, uint32_t meetingApp) {
  followsDefaultOutput_ = true;
  const auto devices = AudioDevices::outputs();
  const auto meeting = meetingApp == 0 ? std::nullopt : deviceWithID(devices, meetingApp);
  publishAndAnnounce(this, outputDevices_, devices, &CaptureDevices::outputDevicesChanged);
  captured(capture);
  publishAndAnnounce(this, meetingAppDeviceName_, meeting ? meeting->name : QString(),
                     &CaptureDevices::meetingAppDeviceNameChanged);
  refreshMicDevices();
  outputListener_ = std::make_unique<DefaultOutputWatcher>();
  connect(outputListener_.get(), &DefaultOutputWatcher::defaultOutputChanged, this,
          &CaptureDevices::handleDefaultOutputChanged, Qt::QueuedConnection);
}

void CaptureDevices::endRecording() { outputListener_.reset(); }

void CaptureDevices::captured(uint32_t device) {
  if (device != 0) publishAndAnnounce(this, captureDeviceID_, device, &CaptureDevices::captureDeviceIDChanged);
}

void CaptureDevices::refreshMicDevices() {
  publishAndAnnounce(this, micDevices_, takeText(ffi::mic_input_devices()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                     &CaptureDevices::micDevicesChanged);
  publishAndAnnounce(this, selectedMicDevice_, takeText(ffi::mic_selected_input_device()),
                     &CaptureDevices::selectedMicDeviceChanged);
}

void CaptureDevices::handleDefaultOutputChanged() {
  const auto devices = AudioDevices::outputs();
  publishAndAnnounce(this, outputDevices_, devices, &CaptureDevices::outputDevicesChanged);
  const auto defaultOutput = AudioDevices::defaultOutput();
  if (!followsDefaultOutput_ || !capturing_() || !defaultOutput) return;
  const auto device = deviceWithID(devices, defaultOutput->id);
  if (!device || device->isVirtual || device->id == captureDeviceID_) return;
  qCInfo(lcRecordingController).noquote()
      << QStringLiteral("output device changed → retargeting system tap to new default #%1 '%2'").arg(device->id).arg(device->name);
  publishAndAnnounce(this, captureDeviceID_, device->id, &CaptureDevices::captureDeviceIDChanged);
  recorder_.retarget(device->id);
}

void CaptureDevices::selectOutputDevice(uint32_t id) {
  if (id == 0 || id == captureDeviceID_) return;
  followsDefaultOutput_ = false;
  publishAndAnnounce(this, captureDeviceID_, id, &CaptureDevices::captureDeviceIDChanged);
  if (capturing_()) recorder_.retarget(id);
}

}  // namespace minutari::app
