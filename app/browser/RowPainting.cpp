#include "app/browser/RowPainting.h"

#include "app/support/FocusRing.h"
#include "app/support/OneLine.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace minutari::app::RowPainting {

QFont headline(const QFont& base) {
  QFont font = base;
  font.setBold(true);
  return font;
}

QFont caption(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * 0.88);
  return font;
}

QFont smallCaption(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * 0.8);
  return font;
}

QColor primary(const QStyleOptionViewItem& option) {
  return option.palette.color(option.state.testFlag(QStyle::State_Selected) ? QPalette::HighlightedText
                                                                             : QPalette::Text);
}

QColor secondary(const QStyleOptionViewItem& option) {
  QColor colour = primary(option);
  colour.setAlphaF(0.62F);
  return colour;
}

void background(QPainter& painter, const QStyleOptionViewItem& option) {
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, &painter, widget);
  // The platform style rings no row painted by hand.
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    FocusRing::paint(painter, QRectF(option.rect).adjusted(1, 1, -1, -1), 4,
                     FocusRing::colour(option.palette, option.state.testFlag(QStyle::State_Selected)));
  }
}

int text(QPainter& painter, const QString& text, int x, int top, int right, const QFont& font, const QColor& colour) {
  if (text.isEmpty() || x >= right) return x;
  const QFontMetrics metrics(font);
  const QString shown = metrics.elidedText(onOneLine(text), Qt::ElideRight, right - x);
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(QPoint(x, top + metrics.ascent()), shown);
  return x + metrics.horizontalAdvance(shown);
}

}  // namespace minutari::app::RowPainting
