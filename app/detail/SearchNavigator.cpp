#include "app/detail/SearchNavigator.h"

#include "app/detail/DetailStyle.h"
#include "app/library/LibraryModel.h"
#include "app/support/TabularDigits.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace minutari::app {

SearchNavigator::SearchNavigator(LibraryModel& model, QWidget* parent)
    : QFrame(parent), model_(model),
      previous_(DetailStyle::iconButton(u"chevron.up", palette().color(QPalette::WindowText), this)),
      counter_(DetailStyle::secondaryLabel(QString(), this)),
      next_(DetailStyle::iconButton(u"chevron.down", palette().color(QPalette::WindowText), this)) {
  setObjectName(QStringLiteral("searchNavigator"));
  setStyleSheet(QStringLiteral("#searchNavigator { background: palette(window); border: 1px solid rgba(0, 0, 0, 20);"
                               " border-radius: 13px; }"));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(QColor(0, 0, 0, 84));
  shadow->setBlurRadius(4);
  shadow->setOffset(0, 1);
  setGraphicsEffect(shadow);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 5, 10, 5);
  row->setSpacing(10);
  counter_->setFont(tabularDigitsFont(DetailStyle::captionFont(counter_->font())));
  previous_->setToolTip(QStringLiteral("Previous match (Ctrl+Shift+G)"));
  next_->setToolTip(QStringLiteral("Next match (Ctrl+G)"));
  previous_->setAccessibleName(QStringLiteral("Previous match"));
  next_->setAccessibleName(QStringLiteral("Next match"));
  row->addWidget(previous_);
  row->addWidget(counter_);
  row->addWidget(next_);
  connect(previous_, &QToolButton::clicked, this, [this] { stepMatch(model_, -1); });
  connect(next_, &QToolButton::clicked, this, [this] { stepMatch(model_, 1); });
  refresh();
}

void SearchNavigator::stepMatch(LibraryModel& model, int step) {
  const int count = model.search().transcriptMatchCount();
  if (count < 1) return;
  model.search().setTranscriptMatchIndex(((model.search().transcriptMatchIndex() + step) % count + count) % count);
}

bool SearchNavigator::isWanted(const LibraryModel& model) {
  return !model.search().searchQuery().isEmpty() && model.search().transcriptMatchCount() > 0;
}

void SearchNavigator::refresh() {
  counter_->setText(QStringLiteral("%1/%2")
                        .arg(model_.search().transcriptMatchIndex() + 1)
                        .arg(model_.search().transcriptMatchCount()));
  adjustSize();
  setVisible(isWanted(model_));
}

}  // namespace minutari::app
