#include "app/detail/FollowUpFailureLine.h"

#include "app/detail/PanelStyle.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace minutari::app {

namespace {

constexpr int failureLines = 3;

}  // namespace

FollowUpFailureLine::FollowUpFailureLine(QAbstractButton* retry, QWidget* parent)
    : QWidget(parent), text_(new ClampedLabel(failureLines)), retry_(retry) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  text_->setFont(styledFont(*text_, TextStyle::caption2));
  text_->setTextColor(systemRed());
  row->addWidget(text_, 1);
  row->addWidget(retry_, 0, Qt::AlignTop);
  setVisible(false);
}

void FollowUpFailureLine::setFailure(const QString& failure) {
  setVisible(!failure.isEmpty());
  text_->setFullText(failure);
}

}  // namespace minutari::app
