#pragma once

class QString;
class QWidget;

namespace minutari::app {

// Gives `widget` a tool tip that shows `text` as it is written. Qt shows a tool tip as rich text whenever it
// looks like markup, so a name such as "<b>x</b>" would be shown in bold and one with "&lt;" as "<"; a plain
// tool tip is not wrapped either, so a long name ran off the screen. The text is handed over escaped, as rich
// text that wraps, and is the widget's accessible description as it stands, since a screen reader would
// otherwise read the markup of the tool tip.
void setPlainToolTip(QWidget& widget, const QString& text);

}  // namespace minutari::app
