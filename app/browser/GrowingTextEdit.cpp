#include "app/browser/GrowingTextEdit.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace minutari::app {

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), minLines_(minLines), maxLines_(std::max(minLines, maxLines)) {
  setTabChangesFocus(true);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fitHeight);
  fitHeight();
}

int GrowingTextEdit::shownLines() const {
  int lines = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
  }
  return lines;
}

void GrowingTextEdit::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && !(event->modifiers() & Qt::ShiftModifier) && submit_) {
    submit_();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  // A new width wraps the text anew.
  fitHeight();
}

void GrowingTextEdit::fitHeight() {
  const int lines = std::clamp(shownLines(), minLines_, maxLines_);
  const QMargins margins = contentsMargins();
  const double textHeight = lines * fontMetrics().lineSpacing() + 2 * document()->documentMargin();
  setFixedHeight(static_cast<int>(std::ceil(textHeight)) + margins.top() + margins.bottom() + 2 * frameWidth());
}

}  // namespace minutari::app
