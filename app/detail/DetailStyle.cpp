#include "app/detail/DetailStyle.h"

#include "app/platform/symbols/Symbols.h"
#include "app/shell/ShellColours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace minutari::app::DetailStyle {

namespace {

constexpr int iconSize = 14;
constexpr int captionIconSize = 12;
constexpr double titleScale = 1.4;
constexpr double captionScale = 0.85;

}  // namespace

QToolButton* iconButton(QStringView symbol, const QColor& colour, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setIconSize(QSize(iconSize, iconSize));
  button->setIcon(symbols::icon(symbol.toString(), colour));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QFont titleFont(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * titleScale);
  font.setBold(true);
  return font;
}

QFont captionFont(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * captionScale);
  return font;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  QPalette secondary = label->palette();
  secondary.setColor(QPalette::WindowText, ShellColours::secondary());
  label->setPalette(secondary);
  return label;
}

QWidget* captionItem(QStringView symbol, const QString& text, QWidget* parent) {
  auto* item = new QWidget(parent);
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* icon = new QLabel(item);
  icon->setPixmap(symbols::icon(symbol.toString(), ShellColours::secondary()).pixmap(captionIconSize, captionIconSize));
  QLabel* label = secondaryLabel(text, item);
  label->setFont(captionFont(label->font()));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(icon);
  row->addWidget(label);
  return item;
}

}  // namespace minutari::app::DetailStyle
