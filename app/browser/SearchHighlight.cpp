#include "app/browser/SearchHighlight.h"

#include <QFontMetrics>
#include <QPainter>

namespace minutari::app::SearchHighlight {

namespace {

constexpr QChar matchStart(0x0002);
constexpr QChar matchEnd(0x0003);

}  // namespace

QColor background() {
  static const QColor colour = [] {
    QColor yellow(Qt::yellow);
    yellow.setAlphaF(0.45F);
    return yellow;
  }();
  return colour;
}

Highlighted marked(const QString& text, const QList<std::pair<int64_t, int64_t>>& marks) {
  Highlighted result{text, {}};
  for (const auto& [start, end] : marks) result.ranges.append({start, end - start});
  return result;
}

Highlighted snippet(const QString& text) {
  Highlighted result;
  result.text.reserve(text.size());
  std::optional<qsizetype> openedAt;
  auto close = [&] {
    if (openedAt && result.text.size() > *openedAt) result.ranges.append({*openedAt, result.text.size() - *openedAt});
  };
  for (const QChar c : text) {
    if (c == matchStart) {
      close();
      openedAt = result.text.size();
    } else if (c == matchEnd) {
      close();
      openedAt.reset();
    } else {
      result.text.append(c);
    }
  }
  close();
  return result;
}

QList<QTextLayout::FormatRange> formats(const QList<Range>& ranges) {
  QTextCharFormat format;
  format.setBackground(background());
  format.setFontWeight(QFont::Bold);
  QList<QTextLayout::FormatRange> result;
  result.reserve(ranges.size());
  for (const Range& range : ranges) result.append({int(range.start), int(range.length), format});
  return result;
}

int draw(QPainter& painter, const QRect& rect, const Highlighted& highlighted, const QFont& font, int maxLines) {
  QTextLayout layout(highlighted.text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setFormats(formats(highlighted.ranges));
  layout.beginLayout();
  qreal y = 0;
  int lines = 0;
  for (QTextLine line = layout.createLine(); line.isValid() && lines < maxLines; line = layout.createLine()) {
    line.setLineWidth(rect.width());
    line.setPosition(QPointF(0, y));
    y += line.height();
    ++lines;
  }
  layout.endLayout();
  painter.save();
  painter.setClipRect(rect);
  for (int index = 0; index < layout.lineCount() && index < maxLines; ++index) {
    layout.lineAt(index).draw(&painter, rect.topLeft());
  }
  painter.restore();
  return int(y);
}

}  // namespace minutari::app::SearchHighlight
