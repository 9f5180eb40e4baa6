#pragma once

namespace minutari::app {

// Makes Return and Enter press the focused push or tool button wherever it is, as Space does. Qt presses a
// button on Return only in a dialog, where a focused auto-default button is pressed and any other focus hands
// Return to the dialog's default button; those buttons keep Qt's handling, and so does Return in a text field
// or a list. A focused button that is not auto-default is pressed, in a dialog too: the user aimed at it.
// Installed once, at start-up.
void pressFocusedButtonsWithReturn();

}  // namespace minutari::app
