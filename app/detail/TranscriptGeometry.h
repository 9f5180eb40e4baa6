#pragma once

#include "app/detail/TranscriptDocument.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTextBlock>

#include <optional>

class QTextDocument;

namespace minutari::app {

// Where the transcript's text stands while Qt lays a long text out lazily: what is painted or looked up
// first, the rest a step at a time after. Nothing here lays out any more of it.

// The last row laid out; the laid-out rows are a prefix of the text. None before the first is laid out.
std::optional<QTextBlock> lastLaidOutBlock(const QTextDocument& document);
// The height of the whole text, with `rowsToCome` rows still to be written after it: exact once it is all
// written and laid out; before, the laid-out rows' height spread over every row, refined at each step.
double estimatedTextHeight(const QTextDocument& document, int rowsToCome);
// The rectangles of the laid-out lines a range covers, in the document's coordinates less `scrolled`.
QList<QRectF> lineRects(const QTextDocument& document, TextRange range, QPointF scrolled);
// The union of the range's line rectangles; none when no line of it is laid out.
std::optional<QRectF> boundingRect(const QTextDocument& document, TextRange range, QPointF scrolled);

}  // namespace minutari::app
