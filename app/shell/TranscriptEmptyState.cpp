#include "app/shell/TranscriptEmptyState.h"

#include "app/recording/RecordingController.h"
#include "app/shell/ActivityTexts.h"
#include "app/shell/ShellColours.h"

namespace minutari::app {

TranscriptEmptyState::TranscriptEmptyState(RecordingController& recording, QString meetingID, QString status,
                                           QWidget* parent)
    : QLabel(parent), recording_(recording), meetingID_(std::move(meetingID)), status_(std::move(status)) {
  setTextFormat(Qt::PlainText);
  QPalette secondary = palette();
  secondary.setColor(QPalette::WindowText, ShellColours::secondary());
  setPalette(secondary);
  connect(&recording, &RecordingController::changed, this, &TranscriptEmptyState::refresh);
  refresh();
}

void TranscriptEmptyState::refresh() {
  setText(ActivityTexts::transcriptPlaceholder(recording_.isProcessing(meetingID_), status_));
}

}  // namespace minutari::app
