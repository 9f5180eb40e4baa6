#pragma once

// The look the detail pane's panels share: tinted boxes, capsules and badges in the accent colour, and
// the text styles and shades of the pane.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace minutari::app {

enum class TextStyle { headline, subheadline, callout, caption, caption2 };

// The widget's font in that text style.
QFont styledFont(const QWidget& widget, TextStyle style, QFont::Weight weight = QFont::Normal);
QColor accentColor(const QWidget& widget);
QColor secondaryColor(const QWidget& widget);
QColor tertiaryColor(const QWidget& widget);
QColor systemGreen();
QColor systemRed();

// A label that shows its text as written, in a style and colour.
QLabel* plainLabel(const QString& text, TextStyle style, QFont::Weight weight = QFont::Normal,
                   std::optional<QColor> colour = std::nullopt, QWidget* parent = nullptr);
// A label holding one symbol of the symbol table, sized to the style's text.
QLabel* symbolLabel(const QString& symbol, const QColor& colour, TextStyle style, QWidget* parent = nullptr);
// A thin horizontal line between blocks of the pane.
QFrame* dividerLine(QWidget* parent = nullptr);

// A vertical stack on the accent colour at 0.06, with 10 of margin and rounded corners.
class TintedBox : public QWidget {
 public:
  explicit TintedBox(int spacing, QWidget* parent = nullptr);
  QVBoxLayout* stack() const { return stack_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* stack_;
};

// A text on a capsule of the accent colour at 0.15: an assignee, a "new" badge.
class CapsuleLabel : public QLabel {
 public:
  CapsuleLabel(const QString& text, int horizontalInset, int verticalInset, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A whole capsule that is one button: its text as written, then a symbol. It asks for the width of its whole
// text and gives way only when its row has no more room: the text then ends in an ellipsis, and the tooltip
// holds all of it.
class CapsuleButton : public QAbstractButton {
 public:
  CapsuleButton(const QString& text, const QString& symbol, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The text as painted at the present width.
  QString shownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Around the text: the insets, the gap and the symbol.
  int chromeWidth() const;
  int symbolSide() const;
  // The whole text's width, rounded up: a text whose width has a fraction must not be cut by its rounding.
  int textWidth() const;

  QString symbol_;
};

// A plain text wrapped over at most `maxLines` lines of its width, cut at the end with an ellipsis.
class ClampedLabel : public QLabel {
  // Without it, findChild<ClampedLabel*> takes any QLabel for one.
  Q_OBJECT

 public:
  explicit ClampedLabel(int maxLines, QWidget* parent = nullptr);
  const QString& fullText() const { return fullText_; }
  void setFullText(const QString& text);
  void setTextColor(const QColor& colour);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // As wide as the whole text on one line: the layout decides how much of it fits.
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void clamp();
  QString clamped(int width) const;

  int maxLines_;
  QString fullText_;
};

// A panel's header: its symbol and its title in bold caption, then a stretch that pushes whatever is added
// after it to the trailing edge.
QHBoxLayout* panelHeader(const QString& symbol, const QColor& symbolColour, TextStyle symbolStyle,
                         const QString& title, const QWidget& owner);

// A suggestion row's "Apply" and its dismiss cross; each runs `action` when clicked.
QPushButton* suggestionApplyButton(const QString& title, std::function<void()> action);
QToolButton* suggestionDismissButton(const QWidget& owner, std::function<void()> action);

// Replaces every list item of `layout`, deleting the widgets the old ones held.
void clearLayout(QLayout* layout);

}  // namespace minutari::app
