#pragma once

#include "app/shell/PopoverTexts.h"

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

class QVBoxLayout;

namespace minutari::app {

// The small pieces the popover is built of, and its text styles.
namespace PopoverStyle {
enum class Text { headline, caption, captionBold, secondCaption };
void apply(QLabel* label, Text style, bool secondary = false);
QLabel* label(Text style, bool secondary = false, QWidget* parent = nullptr);
// A label for a text of any length, such as a failure's: shown whole over as many lines as it takes.
QLabel* wrappedLabel(Text style, bool secondary = false, QWidget* parent = nullptr);
// A caption in red shown whole: an error told in full.
QLabel* errorLabel(QWidget* parent);
// A symbol of the app's table at the size of a caption.
QPixmap symbol(const QString& name, const QColor& colour, int size = 14);
QFrame* divider(QWidget* parent = nullptr);
// A thin bar over 0 to 1; `setFraction` clamps, and reads NaN as 0.
QProgressBar* progressBar(QWidget* parent, int height = 4);
void setFraction(QProgressBar* bar, float fraction);
// A small busy indicator.
QProgressBar* spinner(QWidget* parent);
}  // namespace PopoverStyle

// A filled circle in one colour.
class Dot : public QWidget {
 public:
  Dot(int diameter, QWidget* parent = nullptr);
  void setColour(const QColor& colour);
  QColor colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
};

// A tinted box above the header: icon, title, an optional text, progress and buttons.
class BannerWidget : public QFrame {
 public:
  explicit BannerWidget(QWidget* parent = nullptr);
  QPushButton* addButton(const QString& title);
  void apply(const PopoverTexts::Banner& banner);

  QLabel* icon() const { return icon_; }
  QLabel* title() const { return title_; }
  QLabel* text() const { return text_; }
  QProgressBar* progress() const { return progress_; }
  QLabel* progressLine() const { return progressLine_; }

 private:
  QLabel* icon_;
  QLabel* title_;
  QLabel* text_;
  QProgressBar* progress_;
  QLabel* progressLine_;
  QWidget* buttons_;
};

// "exclamationmark.triangle.fill" and a warning that wraps, on an orange ground.
class WarningBox : public QFrame {
 public:
  explicit WarningBox(QWidget* parent = nullptr);
  void setWarning(const std::optional<QString>& warning);
  QString text() const { return text_->text(); }

 private:
  QLabel* text_;
};

// A text cut to the room it has: in the middle on one line, or at its head over a few lines so that the
// newest words of a growing phrase stay visible.
class ElidedLabel : public QLabel {
 public:
  ElidedLabel(Qt::TextElideMode mode, int maxLines, QWidget* parent = nullptr);
  void setFullText(const QString& text);
  QString fullText() const { return fullText_; }
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();
  Qt::TextElideMode mode_;
  int maxLines_;
  QString fullText_;
};

// The newest recognised words between quotation marks, in italics, cut at the head when too long.
ElidedLabel* previewLabel(int maxLines, QWidget* parent);
void showPreview(ElidedLabel* label, const std::optional<QString>& phrase);

// Icon, role and value on one line: "Audio … 12.3 MB".
class RoleLine : public QWidget {
 public:
  RoleLine(const QString& icon, const QString& role, QWidget* parent = nullptr);
  void setValue(const QString& value) { value_->setFullText(value); }
  QString value() const { return value_->fullText(); }

 private:
  ElidedLabel* value_;
};

}  // namespace minutari::app
