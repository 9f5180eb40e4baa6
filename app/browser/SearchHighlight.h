#pragma once

// The one highlight of search matches in the library window: a yellow background at 45 % and bold.
// Finding the matches is pure (ranges over the text shown); drawing applies them as text layout formats.

#include <QColor>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <utility>

class QPainter;
class QRect;

namespace minutari::app::SearchHighlight {

// UTF-16 positions in the text shown.
struct Range {
  qsizetype start = 0;
  qsizetype length = 0;
  bool operator==(const Range&) const = default;
};

// A text with the parts to highlight.
struct Highlighted {
  QString text;
  QList<Range> ranges;
  bool operator==(const Highlighted&) const = default;
};

QColor background();

// The stretches [start, end) of `text` that the search found, highlighted.
Highlighted marked(const QString& text, const QList<std::pair<int64_t, int64_t>>& marks);
// A keyword snippet without its markers: the parts between U+0002 and the next U+0003 are highlighted;
// an unclosed U+0002 runs to the end and a lone U+0003 only ends nothing.
Highlighted snippet(const QString& text);

// The ranges as background and bold formats.
QList<QTextLayout::FormatRange> formats(const QList<Range>& ranges);
// Draws the text in `rect` with its highlights, wrapped at word boundaries into at most `maxLines`
// lines. Returns the height used.
int draw(QPainter& painter, const QRect& rect, const Highlighted& highlighted, const QFont& font, int maxLines);

}  // namespace minutari::app::SearchHighlight
