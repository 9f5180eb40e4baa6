#include "app/detail/MeetingHeader.h"

#include "app/bridge/CoreValues.h"
#include "app/detail/CopyTranscriptButton.h"
#include "app/detail/DetailStyle.h"
#include "app/detail/TitleRow.h"
#include "app/library/LibraryModel.h"
#include "app/support/DateTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace minutari::app {

MeetingHeader::MeetingHeader(LibraryModel& model, QWidget* parent)
    : QWidget(parent), titleRow_(new TitleRow(model, this)), copy_(new CopyTranscriptButton(model.selected(), this)),
      when_(new QHBoxLayout), sizes_(new QHBoxLayout), endNote_(DetailStyle::secondaryLabel(QString(), this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* top = new QHBoxLayout;
  top->addWidget(titleRow_, 1);
  top->addWidget(copy_, 0, Qt::AlignTop);
  column->addLayout(top);
  for (QHBoxLayout* row : {when_, sizes_}) {
    row->setSpacing(8);
    column->addLayout(row);
  }
  endNote_->setWordWrap(true);
  endNote_->hide();
  column->addWidget(endNote_);
  // A note may be added to a saved meeting, such as its window video ending early; the list changes with it.
  connect(&model.list(), &MeetingList::meetingsChanged, this, [this] {
    if (!shown_) return;
    readRecoveryNote(shown_->id);
    showEndNote(*shown_);
  });
}

void MeetingHeader::setMeeting(const Meeting& meeting) {
  titleRow_->setMeeting(meeting);
  copy_->setMeeting(meeting);
  // Read once a meeting: the detail shows the header again on every tick of the player.
  if (!shown_ || shown_->id != meeting.id) readRecoveryNote(meeting.id);
  showEndNote(meeting);
  if (shown_ == meeting) return;
  shown_ = meeting;
  QList<std::pair<QString, QString>> when{{QStringLiteral("calendar"), mediumDateShortTime(meeting.startedAt)},
                                          {QStringLiteral("clock"), meeting.durationFormatted()}};
  if (!meeting.appName.isEmpty()) when.append({QStringLiteral("app"), meeting.appName});
  fill(when_, when);
  QList<std::pair<QString, QString>> sizes{{QStringLiteral("waveform"), formatByteCount(meeting.audioBytes)}};
  if (meeting.videoBytes >= 1) sizes.append({QStringLiteral("film"), formatByteCount(meeting.videoBytes)});
  sizes.append({QStringLiteral("internaldrive"), formatByteCount(meeting.cacheBytes)});
  fill(sizes_, sizes);
}

void MeetingHeader::readRecoveryNote(const QString& meetingID) {
  recoveryNote_ = takeText(ffi::library_recovery_note(meetingID.toStdString()));
}

void MeetingHeader::showEndNote(const Meeting& meeting) {
  // A failed meeting says what failed elsewhere; a saved one keeps here how it was saved when that was not
  // the normal way, and why it ended early.
  QStringList notes;
  if (!recoveryNote_.isEmpty()) notes.append(recoveryNote_);
  if (meeting.status == QLatin1String("done") && !meeting.error.isEmpty()) notes.append(meeting.error);
  endNote_->setText(notes.join(QLatin1Char('\n')));
  endNote_->setVisible(!notes.isEmpty());
}

QString MeetingHeader::endNote() const { return endNote_->isHidden() ? QString() : endNote_->text(); }

void MeetingHeader::fill(QHBoxLayout* row, const QList<std::pair<QString, QString>>& items) {
  while (QLayoutItem* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& [symbol, text] : items) row->addWidget(DetailStyle::captionItem(symbol, text, row->parentWidget()));
  row->addStretch();
}

QStringList MeetingHeader::textsOf(const QHBoxLayout* row) {
  QStringList texts;
  for (int i = 0; i < row->count(); ++i) {
    if (QWidget* item = row->itemAt(i)->widget()) {
      for (const QLabel* label : item->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) texts.append(label->text());
      }
    }
  }
  return texts;
}

QStringList MeetingHeader::whenCaptions() const { return textsOf(when_); }
QStringList MeetingHeader::sizeCaptions() const { return textsOf(sizes_); }

}  // namespace minutari::app
