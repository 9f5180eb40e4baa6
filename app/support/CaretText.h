#pragma once

class QTextEdit;

namespace minutari::app {

// Has a screen reader read `view`, a read-only text that takes a caret and a selection from the keyboard, as a
// text it can walk by character, word and line and select in, rather than as the label Qt makes of a read-only
// text browser. Also when Qt has read it already.
void readAsCaretText(QTextEdit& view);

}  // namespace minutari::app
