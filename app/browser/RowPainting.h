#pragma once

// The fonts and colours the library window's list rows are drawn in.

#include <QColor>
#include <QFont>
#include <QStyleOptionViewItem>

class QPainter;

namespace minutari::app::RowPainting {

QFont headline(const QFont& base);
QFont caption(const QFont& base);
QFont smallCaption(const QFont& base);
QColor secondary(const QStyleOptionViewItem& option);
QColor primary(const QStyleOptionViewItem& option);
// The platform's row background, selection and keyboard focus included.
void background(QPainter& painter, const QStyleOptionViewItem& option);
// Draws `text` on one line from `x` on the baseline row at `top`, elided to `right`; returns where it ended.
// A line break or tab in it (a pasted title, a folder name) reads as a space (onOneLine).
int text(QPainter& painter, const QString& text, int x, int top, int right, const QFont& font, const QColor& colour);

}  // namespace minutari::app::RowPainting
