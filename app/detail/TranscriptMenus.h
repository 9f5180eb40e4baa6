#pragma once

#include "app/detail/TranscriptTextView.h"

class QMenu;
class QTextEdit;

namespace minutari::app {

// The transcript's right-click menus, calling back through the view's hooks.

// Rename, a colour from the palette, or the derived colour again.
QMenu* transcriptSpeakerMenu(QWidget* parent, const QString& speaker, const TranscriptTextView::Hooks& hooks);
// Copy, and the proposed bookmark to the last folder used or to one chosen.
QMenu* transcriptBookmarkMenu(QTextEdit* parent, const BookmarkDraft& draft, const TranscriptTextView::Hooks& hooks);

}  // namespace minutari::app
