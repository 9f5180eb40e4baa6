#include "app/shell/TranscriptEmptyState.h"

#include "app/library/LibraryReads.h"
#include "app/recording/RecordingController.h"
#include "app/shell/ActivityTexts.h"
#include "app/shell/ShellColours.h"
#include "app/shell/UnwritableLibrary.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

QLabel* wrappedLabel(const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

// A saved meeting's error says why its recording ended early; its transcription's failure is kept apart.
QString storedFailure(const Meeting& meeting) {
  if (meeting.status == QLatin1String("failed")) return meeting.error;
  return fetchTranscriptionFailure(meeting.id);
}

}  // namespace

TranscriptEmptyState::TranscriptEmptyState(RecordingController& recording, const Meeting& meeting, QWidget* parent)
    : QWidget(parent),
      recording_(recording),
      meetingID_(meeting.id),
      status_(meeting.status),
      error_(storedFailure(meeting)),
      note_(wrappedLabel(ShellColours::secondary(), this)),
      details_(wrappedLabel(ShellColours::secondary(), this)),
      retry_(new QPushButton(QStringLiteral("Retry"), this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(note_);
  QFont small = details_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  details_->setFont(small);
  column->addWidget(details_);
  column->addWidget(retry_, 0, Qt::AlignLeft);
  connect(retry_, &QPushButton::clicked, this, [this] { recording_.processing().retryTranscription(meetingID_); });
  holdBackWhileUnwritable(recording_, retry_);
  connect(&recording, &RecordingController::changed, this, &TranscriptEmptyState::refresh);
  refresh();
}

QString TranscriptEmptyState::text() const { return note_->text(); }

void TranscriptEmptyState::refresh() {
  const ActivityTexts::TranscriptNote note = ActivityTexts::transcriptNote(
      {recording_.isProcessing(meetingID_), status_, error_, recording_.processing().transcriptionOutcome(meetingID_)});
  note_->setText(note.text);
  details_->setText(note.details);
  details_->setVisible(!note.details.isEmpty());
  retry_->setVisible(note.offersRetry);
}

}  // namespace minutari::app
