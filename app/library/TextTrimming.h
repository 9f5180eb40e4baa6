#pragma once

// Trimming of the texts users type into the library window. Unlike QString::trimmed, line breaks stay.

#include <QString>

namespace minutari::app {

// Without spaces and tabs at either end: search queries and folder names.
QString trimSpacesAndTabs(const QString& text);
// Without space separators of any kind (no-break and the like) and tabs at either end: speaker names.
QString trimBlanks(const QString& text);

}  // namespace minutari::app
