#include "app/support/FocusRing.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace minutari::app::FocusRing {
namespace {

constexpr int ringWidth = 2;

}  // namespace

QColor colour(const QPalette& palette, bool onHighlight) {
  return palette.color(onHighlight ? QPalette::HighlightedText : QPalette::Highlight);
}

void paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, ringWidth));
  painter.setBrush(Qt::NoBrush);
  const qreal inset = ringWidth / 2.0;
  painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
  painter.restore();
}

void showOnText(QWidget& text) {
  text.setStyleSheet(text.styleSheet() + QStringLiteral(" QTextEdit { border: %1px solid transparent; border-radius: 4px; }"
                                                        " QTextEdit:focus { border-color: %2; }")
                                             .arg(ringWidth)
                                             .arg(colour(text.palette()).name()));
}

}  // namespace minutari::app::FocusRing
