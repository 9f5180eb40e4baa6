#include "app/support/ChoiceButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace minutari::app {

ChoiceButton::ChoiceButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ChoiceButton::initSegmentOption(QStyleOptionButton* option) const {
  option->initFrom(this);
  option->text = text();
  option->icon = icon();
  option->iconSize = iconSize();
  option->features = QStyleOptionButton::None;
  if (isDown()) option->state |= QStyle::State_Sunken;
  option->state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
  if (!isDown() && !isChecked()) option->state |= QStyle::State_Raised;
}

QSize ChoiceButton::sizeHint() const {
  QStyleOptionButton option;
  initSegmentOption(&option);
  const QSize content = fontMetrics().size(Qt::TextShowMnemonic, text());
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

void ChoiceButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initSegmentOption(&option);
  painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace minutari::app
