#pragma once

// Small building blocks shared by the settings tabs: explanatory captions, coloured status texts, titled
// sections and a tab that scrolls when its content is taller than the window.

#include <QColor>
#include <QString>

class QGroupBox;
class QLabel;
class QScrollArea;
class QWidget;
class QVBoxLayout;

namespace minutari::app {

enum class Tone { primary, secondary, tertiary, accent, green, orange, red };

// A wrapping plain-text label in a smaller font (`small` one step smaller again).
QLabel* captionLabel(const QString& text, QWidget* parent, Tone tone = Tone::secondary, bool small = true);
void setTone(QWidget* widget, Tone tone);
QColor colourOf(Tone tone, const QWidget* widget);

// A titled section whose content is laid out top to bottom in the returned layout.
QVBoxLayout* addSection(QVBoxLayout* tab, const QString& title, QGroupBox** box = nullptr);

// "Label  [field]" as one row of `layout`.
void addLabelled(QVBoxLayout* layout, const QString& label, QWidget* field);

// Leaves the mouse wheel to the scrolling tab while `picker` has no focus, so scrolling past a picker
// never changes (and saves) a setting.
void ignoreWheelUnlessFocused(QWidget* picker);

// The tab page: `content` inside a scroll area that only scrolls vertically.
QScrollArea* scrollingTab(QWidget* content);

// An indeterminate spinner of the small size.
QWidget* smallSpinner(QWidget* parent);

// A thin horizontal line.
QWidget* divider(QWidget* parent);

// "⚠ text" as one wrapping row, for warnings and verdicts next to a control.
QWidget* symbolLine(const QString& symbol, Tone symbolTone, QLabel* text, QWidget* parent);

}  // namespace minutari::app
