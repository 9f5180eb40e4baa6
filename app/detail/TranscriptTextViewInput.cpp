// What the transcript does with the keyboard, the pointer and its menus; its text and painting stand in
// TranscriptTextView.cpp.
#include "app/detail/TranscriptTextView.h"

#include "app/detail/TranscriptLinks.h"
#include "app/detail/TranscriptMenus.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace minutari::app {

TextRange TranscriptTextView::selection() const {
  const QTextCursor cursor = textCursor();
  return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

std::optional<BookmarkDraft> TranscriptTextView::draftFor(TextRange selection) const {
  if (selection.length <= 0) return std::nullopt;
  return bookmarkDraft(selection, document()->toPlainText(), writer_.plan().segmentOffsets, inputs_.segments);
}

QMenu* TranscriptTextView::menuAt(QPoint pos) { return menuFor(anchorAt(pos), pos); }

QMenu* TranscriptTextView::menuFor(const QString& href, QPoint pos) {
  if (QMenu* menu = bookmarkMenu(selection())) return menu;
  if (const auto speaker = TranscriptLinks::renameTarget(href)) return speakerMenu(*speaker);
  return createStandardContextMenu(pos);
}

QMenu* TranscriptTextView::speakerMenu(const QString& speaker) { return transcriptSpeakerMenu(this, speaker, hooks_); }

QMenu* TranscriptTextView::bookmarkMenu(TextRange selection) {
  const std::optional<BookmarkDraft> draft = draftFor(selection);
  return draft ? transcriptBookmarkMenu(this, *draft, hooks_) : nullptr;
}

void TranscriptTextView::contextMenuEvent(QContextMenuEvent* event) {
  // From the keyboard the menu is that of the caret's place, wherever the pointer rests.
  const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
  QMenu* menu = fromKeyboard ? menuFor(linkAtCursor(textCursor()), event->pos()) : menuAt(event->pos());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // A menu closes itself on a click or a key; chosen through assistive technology it would stay open and
  // swallow the next click.
  connect(menu, &QMenu::triggered, menu, &QMenu::close);
  menu->popup(event->globalPos());
}

bool TranscriptTextView::isQuickBookmarkKey(const QKeyEvent* event) const {
  return event->key() == Qt::Key_D && event->modifiers() == Qt::ControlModifier;
}

bool TranscriptTextView::quickBookmark() {
  const std::optional<BookmarkDraft> draft = draftFor(selection());
  if (!draft) return false;
  if (hooks_.onAddBookmark) {
    hooks_.onAddBookmark(*draft, hooks_.lastBookmarkFolderID ? hooks_.lastBookmarkFolderID() : std::nullopt);
  }
  return true;
}

bool TranscriptTextView::event(QEvent* event) {
  // Ctrl+D belongs to the transcript while it proposes a bookmark, whatever the window binds to it.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isQuickBookmarkKey(key) && draftFor(selection())) {
      key->accept();
      return true;
    }
  }
  return QTextBrowser::event(event);
}

void TranscriptTextView::keyPressEvent(QKeyEvent* event) {
  if (isQuickBookmarkKey(event) && quickBookmark()) {
    event->accept();
    return;
  }
  // Return on a link the caret is on, or that is selected, does what a click on it does.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && event->modifiers() == Qt::NoModifier && activateLink(linkAtCursor(textCursor()))) {
    event->accept();
    return;
  }
  // Shift+F10, as the Menu key: the menu at the caret.
  if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
    const QPoint caret = cursorRect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, caret, viewport()->mapToGlobal(caret));
    contextMenuEvent(&menuEvent);
    event->accept();
    return;
  }
  const int before = textCursor().position();
  QTextBrowser::keyPressEvent(event);
  followCaret(before);
}

// The transcript is one stop for Tab: a long meeting has hundreds of links, which the caret keys reach.
bool TranscriptTextView::focusNextPrevChild(bool next) { return QTextEdit::focusNextPrevChild(next); }

// The detail's scroll area, not the view, shows the part of the text the caret is in.
void TranscriptTextView::followCaret(int before) {
  const int position = textCursor().position();
  if (position != before) scrollIntoView({position, 0}, true);
}

bool TranscriptTextView::activateLink(const QString& href) {
  if (const auto ms = TranscriptLinks::seekTarget(href)) {
    if (hooks_.onSeek) hooks_.onSeek(*ms);
    return true;
  }
  if (const auto speaker = TranscriptLinks::renameTarget(href)) {
    if (hooks_.onSpeakerTap) hooks_.onSpeakerTap(*speaker);
    return true;
  }
  return false;
}

void TranscriptTextView::mousePressEvent(QMouseEvent* event) {
  pressedHref_ = event->button() == Qt::LeftButton ? anchorAt(event->position().toPoint()) : QString();
  QTextBrowser::mousePressEvent(event);
}

void TranscriptTextView::mouseReleaseEvent(QMouseEvent* event) {
  const QString href = anchorAt(event->position().toPoint());
  const bool click = event->button() == Qt::LeftButton && !href.isEmpty() && href == pressedHref_ &&
                     !textCursor().hasSelection();
  pressedHref_.clear();
  if (click && activateLink(href)) {
    event->accept();
    return;
  }
  QTextBrowser::mouseReleaseEvent(event);
}

void TranscriptTextView::wheelEvent(QWheelEvent* event) { event->ignore(); }

}  // namespace minutari::app
