#pragma once

#include "app/shell/PopoverState.h"
#include "app/shell/PopoverWidgets.h"

#include <QWidget>

namespace minutari::app {

// The popover's lower half: what happens after a recording, the speech model and the models in use, and
// the library's disk use.

class ProcessingFooter : public QWidget {
 public:
  explicit ProcessingFooter(QWidget* parent = nullptr);
  void apply(const ControllerState& state);

  ElidedLabel* text() const { return text_; }
  QLabel* timecode() const { return timecode_; }
  QProgressBar* progress() const { return progress_; }
  ElidedLabel* preview() const { return preview_; }
  QLabel* failure() const { return failure_; }

 private:
  QWidget* status_;
  ElidedLabel* text_;
  QLabel* timecode_;
  QProgressBar* progress_;
  ElidedLabel* preview_;
  QLabel* failure_;
};

class ModelFooter : public QWidget {
  Q_OBJECT

 public:
  explicit ModelFooter(QWidget* parent = nullptr);
  void apply(const ControllerState& state, const CoreSettings& settings);

  QWidget* statusRow() const { return statusRow_; }
  QLabel* statusTitle() const { return statusTitle_; }
  QLabel* percentage() const { return percentage_; }
  QPushButton* retry() const { return retry_; }
  QWidget* readyBlock() const { return readyBlock_; }
  RoleLine* transcription() const { return transcription_; }
  RoleLine* summary() const { return summary_; }

 Q_SIGNALS:
  void retryRequested();

 private:
  QWidget* statusRow_;
  QLabel* statusIcon_;
  QLabel* statusTitle_;
  QProgressBar* statusProgress_;
  QLabel* percentage_;
  QPushButton* retry_;
  QWidget* readyBlock_;
  RoleLine* transcription_;
  RoleLine* summary_;
};

class StorageBlock : public QWidget {
 public:
  explicit StorageBlock(QWidget* parent = nullptr);
  void apply(const DiskUsage& usage);

  RoleLine* audio() const { return audio_; }
  RoleLine* video() const { return video_; }
  RoleLine* database() const { return database_; }
  RoleLine* calls() const { return calls_; }

 private:
  RoleLine* audio_;
  RoleLine* video_;
  RoleLine* database_;
  RoleLine* calls_;
};

}  // namespace minutari::app
