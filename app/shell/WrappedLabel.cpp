#include "app/shell/WrappedLabel.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace minutari::app {

namespace {

// A width at which a text of a few words reads as a line rather than a column.
constexpr int preferredCharacters = 40;

// Lays `layout` out in lines of `width`, one under the other from the top; returns their height.
qreal layOut(QTextLayout& layout, Qt::Alignment alignment, int width) {
  QTextOption option(alignment & Qt::AlignHorizontal_Mask);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(width, 1));
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return height;
}

// The label's text as a text layout takes it: a layout breaks only at line separators, not at newlines, and a
// text of several failures keeps one a line.
QString withLineSeparators(QString text) { return text.replace(QLatin1Char('\n'), QChar::LineSeparator); }

}  // namespace

WrappedLabel::WrappedLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int WrappedLabel::linesHeight(int textWidth) const {
  QTextLayout layout(withLineSeparators(text()), font());
  return static_cast<int>(std::ceil(layOut(layout, alignment(), textWidth)));
}

int WrappedLabel::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  const int frame = 2 * (margin() + frameWidth());
  return linesHeight(width - margins.left() - margins.right() - frame) + margins.top() + margins.bottom() + frame;
}

QSize WrappedLabel::sizeHint() const {
  const int natural = fontMetrics().horizontalAdvance(text());
  const int width = std::min(natural, fontMetrics().averageCharWidth() * preferredCharacters) +
                    contentsMargins().left() + contentsMargins().right() + 2 * (margin() + frameWidth());
  return {width, heightForWidth(width)};
}

// Narrow enough for any width a layout offers: a long word is broken rather than widening its window. One
// line high: the lines at the width given come from the height for that width.
QSize WrappedLabel::minimumSizeHint() const {
  const QMargins margins = contentsMargins();
  const int frame = 2 * (margin() + frameWidth());
  return {fontMetrics().averageCharWidth() * 4 + margins.left() + margins.right() + frame,
          fontMetrics().lineSpacing() + margins.top() + margins.bottom() + frame};
}

// Drawn from the top, with the lines the height was measured with: a label given less room than it asked for
// loses its last lines, never its first.
void WrappedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const int inset = margin();
  const QRect room = contentsRect().adjusted(inset, inset, -inset, -inset);
  QTextLayout layout(withLineSeparators(text()), font());
  layOut(layout, alignment(), room.width());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  layout.draw(&painter, room.topLeft());
}

}  // namespace minutari::app
