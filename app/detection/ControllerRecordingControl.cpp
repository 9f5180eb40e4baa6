#include "app/detection/ControllerRecordingControl.h"

#include "app/recording/RecordingController.h"

#include <utility>

namespace minutari::app {

ControllerRecordingControl::ControllerRecordingControl(RecordingController& controller, QObject* parent)
    : RecordingControl(parent), controller_(controller) {
  // The microphone starts with the first system-audio buffer, as the recording turns from preparing to
  // recording.
  connect(&controller_, &RecordingController::phaseChanged, this, [this] {
    const Phase phase = controller_.phase();
    if (phase == Phase::recording) Q_EMIT microphoneStarted();
    const bool capturing = phase == Phase::preparing || phase == Phase::recording;
    if (std::exchange(capturing_, capturing) && !capturing) Q_EMIT recordingStopped();
  });
}

Phase ControllerRecordingControl::phase() const { return controller_.phase(); }

void ControllerRecordingControl::preArm() { controller_.preArm(); }

void ControllerRecordingControl::start(const MeetingTarget& target) { controller_.start(target); }

void ControllerRecordingControl::stop() { controller_.stop(); }

void ControllerRecordingControl::dropPreArmedTap() { controller_.dropPreArmedTap(); }

}  // namespace minutari::app
