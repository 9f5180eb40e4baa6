#include "app/detail/TranscriptGeometry.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace minutari::app {

std::optional<QTextBlock> lastLaidOutBlock(const QTextDocument& document) {
  const auto laidOut = [&document](int number) {
    const QTextLayout* lines = document.findBlockByNumber(number).layout();
    return lines != nullptr && lines->lineCount() > 0;
  };
  int low = 0;
  int high = document.blockCount() - 1;
  if (!laidOut(low)) return std::nullopt;
  while (low < high) {
    const int middle = low + (high - low + 1) / 2;
    if (laidOut(middle)) low = middle;
    else high = middle - 1;
  }
  return document.findBlockByNumber(low);
}

double estimatedTextHeight(const QTextDocument& document, int rowsToCome) {
  const std::optional<QTextBlock> last = lastLaidOutBlock(document);
  if (!last || (!last->next().isValid() && rowsToCome == 0)) return document.size().height();
  const QTextLayout* lines = last->layout();
  const double bottom = lines->position().y() + lines->boundingRect().height() + last->blockFormat().bottomMargin();
  return bottom * (document.blockCount() + rowsToCome) / (last->blockNumber() + 1);
}

QList<QRectF> lineRects(const QTextDocument& document, TextRange range, QPointF scrolled) {
  QList<QRectF> rects;
  const auto* layout = document.documentLayout();
  for (QTextBlock block = document.findBlock(range.start); block.isValid() && block.position() <= range.end();
       block = block.next()) {
    const QTextLayout* lines = block.layout();
    if (lines == nullptr) continue;
    const QPointF origin = layout->blockBoundingRect(block).topLeft() - scrolled;
    for (int i = 0; i < lines->lineCount(); ++i) {
      const QTextLine line = lines->lineAt(i);
      const int lineStart = block.position() + line.textStart();
      const int from = std::max(range.start, lineStart);
      const int to = std::min(range.end(), lineStart + line.textLength());
      if (from > to || (from == to && range.length > 0)) continue;
      const double left = line.cursorToX(from - block.position());
      const double right = line.cursorToX(to - block.position());
      rects.append(QRectF(left, line.y(), right - left, line.height()).translated(origin));
    }
    if (block.position() + block.length() > range.end()) break;
  }
  return rects;
}

std::optional<QRectF> boundingRect(const QTextDocument& document, TextRange range, QPointF scrolled) {
  const QList<QRectF> rects = lineRects(document, range, scrolled);
  if (rects.isEmpty()) return std::nullopt;
  QRectF united = rects.first();
  for (const QRectF& rect : rects) united |= rect;
  return united;
}

}  // namespace minutari::app
