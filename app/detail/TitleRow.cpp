#include "app/detail/TitleRow.h"

#include "app/detail/DetailStyle.h"
#include "app/detail/PanelStyle.h"
#include "app/library/LibraryModel.h"
#include "app/shell/ShellColours.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace minutari::app {

namespace {

// A long title wraps this far, then ends in an ellipsis; the tooltip holds all of it.
constexpr int titleLines = 3;

}  // namespace

TitleRow::TitleRow(LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model), title_(new ClampedLabel(titleLines, this)), edit_(DetailStyle::iconButton(u"pencil", ShellColours::secondary(), this)),
      field_(new QLineEdit(this)), save_(DetailStyle::iconButton(u"checkmark", ShellColours::green(), this)),
      cancel_(DetailStyle::iconButton(u"xmark", ShellColours::secondary(), this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  const QFont titleFont = DetailStyle::titleFont(font());
  title_->setFont(titleFont);
  title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  field_->setFont(titleFont);
  field_->setFrame(false);
  field_->setPlaceholderText(QString());
  field_->installEventFilter(this);
  edit_->setToolTip(QStringLiteral("Edit title"));
  save_->setToolTip(QStringLiteral("Save title (⏎)"));
  cancel_->setToolTip(QStringLiteral("Cancel (esc)"));
  // The buttons show icons only; a screen reader reads these names, without the keys the tooltips name.
  edit_->setAccessibleName(QStringLiteral("Edit title"));
  save_->setAccessibleName(QStringLiteral("Save title"));
  cancel_->setAccessibleName(QStringLiteral("Cancel"));
  field_->setAccessibleName(QStringLiteral("Title"));
  for (QWidget* item : std::initializer_list<QWidget*>{title_, edit_, field_, save_, cancel_}) row->addWidget(item);
  row->addStretch();
  connect(edit_, &QToolButton::clicked, this, &TitleRow::beginEdit);
  connect(field_, &QLineEdit::returnPressed, this, &TitleRow::commit);
  connect(save_, &QToolButton::clicked, this, &TitleRow::commit);
  connect(cancel_, &QToolButton::clicked, this, &TitleRow::cancel);
  // An edit belongs to its meeting: selecting another one drops it unsaved.
  connect(&model_.list(), &MeetingList::selectedMeetingIDChanged, this, [this] {
    if (model_.list().selectedMeetingID() != editingMeetingID_) endEdit();
  });
  refresh();
}

void TitleRow::setMeeting(const Meeting& meeting) {
  meeting_ = meeting;
  refresh();
}

bool TitleRow::isEditing() const { return editingMeetingID_ == meeting_.id; }

QString TitleRow::currentTitle() const { return meeting_.title.isEmpty() ? meeting_.displayTitle() : meeting_.title; }

void TitleRow::beginEdit() {
  field_->setText(currentTitle());
  editingMeetingID_ = meeting_.id;
  refresh();
  QTimer::singleShot(0, field_, [field = field_] { field->setFocus(); });
}

void TitleRow::commit() {
  const QString title = field_->text().trimmed();
  const Meeting meeting = meeting_;
  const bool changed = title != currentTitle();
  endEdit();
  if (changed) model_.renameMeeting(meeting.id, title);
}

void TitleRow::cancel() { endEdit(); }

void TitleRow::endEdit() {
  const bool editorHadFocus = std::ranges::any_of(std::initializer_list<QWidget*>{field_, save_, cancel_},
                                                  [](const QWidget* part) { return part->hasFocus(); });
  editingMeetingID_.reset();
  field_->clear();
  refresh();
  // The focus goes back to the button that began the edit, not on along Tab's way from the hidden editor.
  if (editorHadFocus) edit_->setFocus(Qt::OtherFocusReason);
}

void TitleRow::refresh() {
  const bool editing = isEditing();
  title_->setFullText(meeting_.displayTitle());
  for (QWidget* shown : std::initializer_list<QWidget*>{title_, edit_}) shown->setVisible(!editing);
  for (QWidget* shown : std::initializer_list<QWidget*>{field_, save_, cancel_}) shown->setVisible(editing);
}

bool TitleRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    cancel();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace minutari::app
