#include "app/browser/SearchHighlight.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace minutari::app::SearchHighlight {

namespace {

constexpr QChar matchStart(0x0002);
constexpr QChar matchEnd(0x0003);

// The UTF-16 position at which each character (grapheme cluster) starts, and the text's end last.
QList<qsizetype> characterStarts(const QString& text) {
  QList<qsizetype> starts{0};
  QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) starts.append(at);
  return starts;
}

// The character offset of a UTF-16 position, or of the next character start after it.
qsizetype characterOffset(const QList<qsizetype>& starts, qsizetype position) {
  return std::lower_bound(starts.begin(), starts.end(), position) - starts.begin();
}

}  // namespace

QColor background() {
  static const QColor colour = [] {
    QColor yellow(Qt::yellow);
    yellow.setAlphaF(0.45F);
    return yellow;
  }();
  return colour;
}

Highlighted plain(const QString& text, const QStringList& terms) {
  Highlighted result{text, {}};
  if (terms.isEmpty()) return result;
  const QString lower = text.toLower().normalized(QString::NormalizationForm_C);
  const QList<qsizetype> lowerStarts = characterStarts(lower);
  const QList<qsizetype> textStarts = characterStarts(text);
  for (const QString& rawTerm : terms) {
    const QString term = rawTerm.normalized(QString::NormalizationForm_C);
    if (term.isEmpty()) continue;
    for (qsizetype found = lower.indexOf(term); found >= 0; found = lower.indexOf(term, found + term.size())) {
      const qsizetype from = characterOffset(lowerStarts, found);
      const qsizetype to = characterOffset(lowerStarts, found + term.size());
      if (from >= textStarts.size() || to >= textStarts.size()) continue;
      result.ranges.append({textStarts[from], textStarts[to] - textStarts[from]});
    }
  }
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
