#include "app/platform/proc/ProcessLineage.h"

#include <QFile>

namespace minutari::app {

// The fourth field of /proc/<pid>/stat. The second, the command name in parentheses, may itself hold
// spaces and parentheses, so the fields after it are counted from its last ')'.
std::optional<qint64> parentProcessOf(qint64 pid, const QString& procRoot) {
  QFile stat(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray line = stat.readAll();
  const auto nameEnd = line.lastIndexOf(')');
  if (nameEnd < 0) return std::nullopt;
  const QList<QByteArray> fields = line.mid(nameEnd + 1).trimmed().split(' ');
  if (fields.size() < 2) return std::nullopt;
  bool ok = false;
  const qint64 parent = fields[1].toLongLong(&ok);
  return ok ? std::optional(parent) : std::nullopt;
}

QList<qint64> processLineage(qint64 pid) {
  QList<qint64> lineage;
  // Bounded, so that a process table changing under the walk cannot loop it.
  for (int depth = 0; pid > 1 && depth < 64; ++depth) {
    const auto parent = parentProcessOf(pid);
    if (!parent) break;
    lineage.append(pid);
    pid = *parent;
  }
  return lineage;
}

}  // namespace minutari::app
