#pragma once

#include <QList>

namespace minutari::app {

// The process and its ancestors, nearest first, up to but not including init; empty when the process is
// gone. A meeting application often plays its sound from a helper process whose window belongs to a parent.
QList<qint64> processLineage(qint64 pid);

}  // namespace minutari::app
