#pragma once

#include "app/shell/CoalescedRefresh.h"

#include <QFrame>

class QLabel;
class QProgressBar;

namespace minutari::app {

class ElidedLabel;
class RecordingController;
class TransferStatus;

// One line at the foot of the library window telling what the application is doing right now: a running
// export or import, the recording's phase, and the worker's stage with its progress. Empty when idle.
class RecordingActivityStrip : public QFrame {
 public:
  RecordingActivityStrip(RecordingController& recording, TransferStatus& transfers, QWidget* parent = nullptr);

  bool hasContent() const { return hasContent_; }
  QWidget* exportItem() const { return exportItem_; }
  QLabel* exportText() const { return exportText_; }
  QWidget* phaseItem() const { return phaseItem_; }
  QLabel* phaseText() const { return phaseText_; }
  QWidget* transcribeItem() const { return transcribeItem_; }
  QLabel* transcribeText() const { return transcribeText_; }
  QProgressBar* progress() const { return progress_; }
  ElidedLabel* preview() const { return preview_; }

  void refresh();

 private:
  RecordingController& recording_;
  TransferStatus& transfers_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
  bool hasContent_ = false;
  QWidget* exportItem_;
  QLabel* exportText_;
  QWidget* phaseItem_;
  QLabel* phaseIcon_;
  QLabel* phaseText_;
  QWidget* transcribeItem_;
  QLabel* transcribeText_;
  QProgressBar* progress_;
  QLabel* timecode_;
  ElidedLabel* preview_;
};

}  // namespace minutari::app
