#pragma once

#include <QColor>
#include <QFont>
#include <QStringView>

class QLabel;
class QToolButton;
class QWidget;

namespace minutari::app::DetailStyle {

// The few looks the meeting detail's parts share.

// A flat button showing only the symbol `symbol` in `colour`.
QToolButton* iconButton(QStringView symbol, const QColor& colour, QWidget* parent);
// Large and bold, for the meeting's title.
QFont titleFont(const QFont& base);
// Smaller, for the header's captions and the navigator's counter.
QFont captionFont(const QFont& base);
// A plain-text label in the secondary colour.
QLabel* secondaryLabel(const QString& text, QWidget* parent);
// A caption: the symbol and the text beside it.
QWidget* captionItem(QStringView symbol, const QString& text, QWidget* parent);

}  // namespace minutari::app::DetailStyle
