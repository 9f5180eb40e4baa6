#include "app/detail/SearchNavigator.h"

#include "app/detail/DetailStyle.h"
#include "app/library/MeetingSearch.h"
#include "app/support/TabularDigits.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace minutari::app {

SearchNavigator::SearchNavigator(MeetingSearch& search, QWidget* parent)
    : QFrame(parent), search_(search),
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
  connect(previous_, &QToolButton::clicked, this, [this] { stepMatch(search_, -1); });
  connect(next_, &QToolButton::clicked, this, [this] { stepMatch(search_, 1); });
  refresh();
}

void SearchNavigator::stepMatch(MeetingSearch& search, int step) {
  const int count = search.transcriptMatchCount();
  if (count < 1) return;
  search.setTranscriptMatchIndex(((search.transcriptMatchIndex() + step) % count + count) % count);
}

bool SearchNavigator::isWanted(const MeetingSearch& search) {
  return !search.searchQuery().isEmpty() && search.transcriptMatchCount() > 0;
}

void SearchNavigator::refresh() {
  counter_->setText(QStringLiteral("%1/%2")
                        .arg(search_.transcriptMatchIndex() + 1)
                        .arg(search_.transcriptMatchCount()));
  adjustSize();
  setVisible(isWanted(search_));
}

}  // namespace minutari::app
