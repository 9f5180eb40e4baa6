#pragma once

#include <QString>

namespace minutari::app {

// A button or menu text shown as written, on its one line: an ampersand would otherwise mark a keyboard shortcut,
// a tab would set the rest apart as a shortcut's column, and a line break would start a second line.
QString shownAsWritten(QString text);

}  // namespace minutari::app
