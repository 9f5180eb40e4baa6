#include "app/support/CaretText.h"

#include <QAccessibleWidget>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace minutari::app {

namespace {

const char* const caretTextProperty = "minutariCaretText";

// Characters [start, end) drawn on one background; an invalid colour for none.
struct BackgroundRun {
  int start = 0;
  int end = 0;
  QColor background;
};

QColor solidBackground(const QTextCharFormat& format) {
  return format.background().style() == Qt::SolidPattern ? format.background().color() : QColor();
}

// The run that holds `position`, joined from the neighbouring fragments of its paragraph that share its
// background; the paragraph's end, and the text's, are runs of their own without one.
BackgroundRun backgroundRunAt(const QTextDocument& document, int position) {
  const QTextBlock block = document.findBlock(position);
  const int textEnd = block.position() + block.length() - 1;
  if (!block.isValid() || position >= textEnd) {
    return {position, std::min(position + 1, document.characterCount() - 1), QColor()};
  }
  BackgroundRun run{block.position(), block.position(), QColor()};
  for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
    const QTextFragment part = fragment.fragment();
    const QColor background = solidBackground(part.charFormat());
    if (background != run.background) {
      if (run.end > position) return run;
      run = {part.position(), part.position(), background};
    }
    run.end = part.position() + part.length();
  }
  return run;
}

// The view's plain text, offsets counted as the document counts positions (one for each paragraph's end).
class CaretTextInterface : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit CaretTextInterface(QTextEdit* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.selectableText = true;
    state.multiLine = true;
    return state;
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return view().toPlainText();
    return QAccessibleWidget::text(kind);
  }

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    const QTextCursor cursor = view().textCursor();
    const bool has = selectionIndex == 0 && cursor.hasSelection();
    *startOffset = has ? cursor.selectionStart() : 0;
    *endOffset = has ? cursor.selectionEnd() : 0;
  }
  int selectionCount() const override { return view().textCursor().hasSelection() ? 1 : 0; }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex != 0) return;
    QTextCursor cursor = view().textCursor();
    cursor.clearSelection();
    view().setTextCursor(cursor);
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0) return;
    QTextCursor cursor = view().textCursor();
    cursor.setPosition(clamped(startOffset));
    cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
    view().setTextCursor(cursor);
  }
  int cursorPosition() const override { return view().textCursor().position(); }
  void setCursorPosition(int position) override {
    QTextCursor cursor = view().textCursor();
    cursor.setPosition(clamped(position));
    view().setTextCursor(cursor);
  }
  QString text(int startOffset, int endOffset) const override {
    const int start = clamped(startOffset);
    return view().toPlainText().mid(start, clamped(endOffset) - start);
  }
  int characterCount() const override { return view().document()->characterCount() - 1; }
  QRect characterRect(int offset) const override {
    QTextCursor cursor(view().document());
    cursor.setPosition(clamped(offset));
    const QRect at = view().cursorRect(cursor);
    return QRect(view().viewport()->mapToGlobal(at.topLeft()), at.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint inView = view().viewport()->mapFromGlobal(point);
    if (!view().viewport()->rect().contains(inView)) return -1;
    return view().cursorForPosition(inView).position();
  }
  // The view may be as tall as its text inside a scrolling page: the page scrolls, else the view itself.
  void scrollToSubstring(int startIndex, int endIndex) override {
    QTextCursor start(view().document());
    start.setPosition(clamped(startIndex));
    QTextCursor end(view().document());
    end.setPosition(clamped(endIndex));
    const QRect stretch = view().cursorRect(start).united(view().cursorRect(end));
    for (QWidget* above = view().parentWidget(); above != nullptr; above = above->parentWidget()) {
      auto* area = qobject_cast<QScrollArea*>(above);
      if (area == nullptr || area->widget() == nullptr || !area->widget()->isAncestorOf(&view())) continue;
      const QPoint centre = view().viewport()->mapTo(area->widget(), stretch.center());
      area->ensureVisible(centre.x(), centre.y(), 0, stretch.height() / 2);
      return;
    }
    view().setTextCursor(start);
    view().ensureCursorVisible();
  }
  // What the eye tells apart in a read-only text is where it is marked (a search's matches): runs of one
  // background, never across a paragraph's end, with the background as Qt's own text views report it.
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    const BackgroundRun run = backgroundRunAt(*view().document(), clamped(offset));
    *startOffset = run.start;
    *endOffset = run.end;
    if (!run.background.isValid()) return {};
    return QStringLiteral("background-color:rgb(%1,%2,%3);")
        .arg(run.background.red())
        .arg(run.background.green())
        .arg(run.background.blue());
  }

 private:
  QTextEdit& view() const { return *static_cast<QTextEdit*>(widget()); }
  int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }
};

QAccessibleInterface* caretTextInterface(const QString&, QObject* object) {
  auto* view = qobject_cast<QTextEdit*>(object);
  if (view == nullptr || !view->property(caretTextProperty).toBool()) return nullptr;
  return new CaretTextInterface(view);
}

}  // namespace

void readAsCaretText(QTextEdit& view) {
  static const bool installed = [] {
    QAccessible::installFactory(caretTextInterface);
    return true;
  }();
  (void)installed;
  view.setProperty(caretTextProperty, true);
  // With a screen reader listening, Qt may have read the view already while it was being made, as what it was
  // then; that reading is dropped so that the next one is this.
  QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(&view);
  if (reading != nullptr && dynamic_cast<CaretTextInterface*>(reading) == nullptr) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reading));
  }
}

}  // namespace minutari::app
