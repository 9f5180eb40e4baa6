#pragma once

#include <QString>

namespace minutari::app {

// `text` as it reads drawn on a single line: a line break or tab in it (a pasted name) becomes a space. Drawn as
// it is, a line break would vanish and join two words, or start a second line the row has no room for, and a tab
// would open a wide gap.
QString onOneLine(QString text);

}  // namespace minutari::app
