#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace minutari::app {

// The process and its ancestors, nearest first, up to but not including init; empty when the process is
// gone. A meeting application often plays its sound from a helper process whose window belongs to a parent.
QList<qint64> processLineage(qint64 pid);

// The parent of a process in the process table under `procRoot`; none when the process is gone.
std::optional<qint64> parentProcessOf(qint64 pid, const QString& procRoot = QStringLiteral("/proc"));

}  // namespace minutari::app
