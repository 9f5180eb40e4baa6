#pragma once

#include <QString>

namespace minutari::app {

// A button or menu text shown as written: an ampersand would otherwise mark a keyboard shortcut.
QString withoutMnemonic(QString text);

}  // namespace minutari::app
