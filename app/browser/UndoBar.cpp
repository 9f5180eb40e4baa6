#include "app/browser/UndoBar.h"

#include "app/library/PendingRemoval.h"
#include "app/shell/PopoverWidgets.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace minutari::app {

UndoBar::UndoBar(PendingRemoval& removal, QWidget* parent)
    : QFrame(parent), removal_(removal), text_(new ElidedLabel(Qt::ElideMiddle, 1, this)), undo_(new QPushButton(this)) {
  setObjectName(QStringLiteral("undoBar"));
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::AlternateBase);
  undo_->setText(QStringLiteral("Undo"));
  // The desktop's undo key, anywhere in the window while the bar shows; a text field with the focus keeps
  // the key for its own typing.
  undo_->setShortcut(QKeySequence::Undo);
  undo_->setToolTip(QStringLiteral("Bring back what was just deleted (%1)")
                        .arg(undo_->shortcut().toString(QKeySequence::NativeText)));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 6, 16, 6);
  row->addWidget(text_, 1);
  row->addWidget(undo_);
  connect(undo_, &QPushButton::clicked, &removal_, &PendingRemoval::undo);
  connect(&removal_, &PendingRemoval::changed, this, &UndoBar::follow);
  follow();
}

void UndoBar::follow() {
  text_->setFullText(removal_.text());
  setVisible(removal_.isPending());
}

}  // namespace minutari::app
