#pragma once

#include <QLabel>

namespace minutari::app {

class RecordingController;

// What a meeting's transcript area says while it has no transcript.
class TranscriptEmptyState : public QLabel {
 public:
  TranscriptEmptyState(RecordingController& recording, QString meetingID, QString status, QWidget* parent = nullptr);

 private:
  void refresh();

  RecordingController& recording_;
  QString meetingID_;
  QString status_;
};

}  // namespace minutari::app
