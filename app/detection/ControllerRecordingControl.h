#pragma once

#include "app/detection/RecordingControl.h"

namespace minutari::app {

class RecordingController;

// The meeting detector's hold on the application's one recording controller.
class ControllerRecordingControl : public RecordingControl {
  Q_OBJECT

 public:
  explicit ControllerRecordingControl(RecordingController& controller, QObject* parent = nullptr);

  Phase phase() const override;
  void preArm() override;
  void start(const MeetingTarget& target) override;
  void stop() override;
  void dropPreArmedTap() override;

 private:
  RecordingController& controller_;
  // The controller's recording takes input (preparing or recording), as its last phase said.
  bool capturing_ = false;
};

}  // namespace minutari::app
