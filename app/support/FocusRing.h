#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QPalette;
class QWidget;

// The ring that shows which control has the keyboard focus, for controls the platform style draws no focus on:
// rows and buttons painted by hand and read-only texts.
namespace minutari::app::FocusRing {

// The ring's colour: the palette's highlight, or on a selected (highlighted) ground the selected text's colour.
QColor colour(const QPalette& palette, bool onHighlight = false);
// Draws the ring just inside `bounds`, its corners rounded by `radius`.
void paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& colour);
// Rings `text` (a QTextEdit or QTextBrowser) while it has the focus. The ring's room is kept while it has not,
// so that nothing moves when the focus comes.
void showOnText(QWidget& text);

}  // namespace minutari::app::FocusRing
