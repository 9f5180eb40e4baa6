#pragma once

#include "app/library/LibraryTypes.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace minutari::app {

class RecordingController;

// What a meeting's transcript area says while it has no transcript: why there is none, and a Retry where
// its transcription failed.
class TranscriptEmptyState : public QWidget {
 public:
  TranscriptEmptyState(RecordingController& recording, const Meeting& meeting, QWidget* parent = nullptr);

  QString text() const;
  QLabel* details() const { return details_; }
  QPushButton* retryButton() const { return retry_; }

 private:
  void refresh();

  RecordingController& recording_;
  QString meetingID_;
  QString status_;
  QString error_;
  QLabel* note_;
  QLabel* details_;
  QPushButton* retry_;
};

}  // namespace minutari::app
