#pragma once

#include "app/recording/MeetingTarget.h"
#include "app/recording/RecordingStates.h"

#include <QObject>

namespace minutari::app {

// What the meeting detector asks of the recording controller.
class RecordingControl : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual Phase phase() const = 0;
  // Readies the system capture ahead of a likely meeting.
  virtual void preArm() = 0;
  // Records the meeting of `target`.
  virtual void start(const MeetingTarget& target) = 0;
  virtual void stop() = 0;
  // Gives up a readied capture that no meeting came for.
  virtual void dropPreArmedTap() = 0;

 Q_SIGNALS:
  // A recording's microphone began taking input, whoever started the recording. The core clears its
  // microphone mute flag at that moment.
  void microphoneStarted();
  // A recording stopped taking input, however it ended: stopped, cut short or failed.
  void recordingStopped();
};

}  // namespace minutari::app
