#include "app/detail/CopyTranscriptButton.h"

#include "app/detail/TranscriptDocument.h"
#include "app/library/SelectedMeeting.h"
#include "app/platform/symbols/Symbols.h"
#include "app/shell/ShellColours.h"
#include "app/support/DateTexts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

namespace minutari::app {

QString transcriptPlainText(const Meeting& meeting, const QList<Segment>& segments) {
  QStringList lines;
  lines.reserve(segments.size());
  for (const Segment& segment : segments) {
    QString line = transcriptTimestamp(segment.startMs) + QLatin1Char(' ');
    if (!segment.speaker.isEmpty()) line += segment.speaker + QStringLiteral(": ");
    lines.append(line + segment.text);
  }
  return meeting.displayTitle() + QStringLiteral(" \u00B7 ") + mediumDateShortTime(meeting.startedAt) +
         QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

CopyTranscriptButton::CopyTranscriptButton(SelectedMeeting& selected, QWidget* parent)
    : QToolButton(parent), selected_(selected) {
  setAutoRaise(true);
  setIconSize(QSize(14, 14));
  setToolTip(QStringLiteral("Copy transcript"));
  setAccessibleName(QStringLiteral("Copy transcript"));
  connect(this, &QToolButton::clicked, this, &CopyTranscriptButton::copy);
  connect(&selected_, &SelectedMeeting::segmentsChanged, this, &CopyTranscriptButton::refresh);
  refresh();
}

void CopyTranscriptButton::copy() {
  QGuiApplication::clipboard()->setText(transcriptPlainText(meeting_, selected_.segments()));
  setConfirming(true);
  // Every copy has its own timer; the first to end takes the check away.
  QTimer::singleShot(confirmation_, this, [this] { setConfirming(false); });
}

void CopyTranscriptButton::setConfirming(bool confirming) {
  confirming_ = confirming;
  refresh();
}

void CopyTranscriptButton::refresh() {
  setEnabled(!selected_.segments().isEmpty());
  setIcon(confirming_ ? symbols::icon(QStringLiteral("checkmark"), ShellColours::green())
                      : symbols::icon(QStringLiteral("doc.on.doc"), ShellColours::secondary()));
}

}  // namespace minutari::app
