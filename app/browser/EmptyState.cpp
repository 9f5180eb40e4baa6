#include "app/browser/EmptyState.h"

#include "app/platform/symbols/Symbols.h"

#include <QLabel>
#include <QVBoxLayout>

namespace minutari::app {

EmptyState::EmptyState(const QString& symbol, const QString& title, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->addStretch();
  auto* icon = new QLabel(this);
  icon->setPixmap(symbols::icon(symbol, palette().color(QPalette::PlaceholderText)).pixmap(40, 40));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  title_ = new QLabel(title, this);
  QFont bold = title_->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  title_->setFont(bold);
  column->addWidget(title_, 0, Qt::AlignHCenter);
  description_ = new QLabel(this);
  description_->setTextFormat(Qt::PlainText);
  description_->setWordWrap(true);
  description_->setAlignment(Qt::AlignHCenter);
  description_->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(description_);
  column->addStretch();
}

void EmptyState::setDescription(const QString& description) { description_->setText(description); }

}  // namespace minutari::app
