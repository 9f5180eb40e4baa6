#pragma once

#include "app/shell/CoalescedRefresh.h"

#include <QFrame>

class QLabel;
class QProgressBar;

namespace minutari::app {

class ElidedLabel;
class RecordingController;

// In a meeting's detail, while that meeting is being saved or processed: what is happening to it, how
// far it is, and the newest recognised words. Empty otherwise.
class MeetingProcessingPanel : public QFrame {
 public:
  MeetingProcessingPanel(RecordingController& recording, QString meetingID, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* percent() const { return percent_; }
  QProgressBar* progress() const { return progress_; }
  QString icon() const { return icon_; }

  void refresh();

 private:
  RecordingController& recording_;
  QString meetingID_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
  QString icon_;
  QLabel* iconLabel_;
  QLabel* title_;
  QLabel* percent_;
  QProgressBar* progress_;
  QLabel* timecode_;
  ElidedLabel* preview_;
};

}  // namespace minutari::app
