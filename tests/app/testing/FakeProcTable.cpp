#include "tests/app/testing/FakeProcTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace minutari::test {

namespace {

void write(const QString& path, const QString& text) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(text.toUtf8());
}

}  // namespace

void FakeProcTable::add(int64_t pid, int64_t parent, const QString& binaryPath, const QString& flatpakID) {
  const QString folder = dir_.filePath(QString::number(pid));
  QDir().mkpath(folder);
  const QString name = QFileInfo(binaryPath).fileName().left(15);
  write(folder + QStringLiteral("/stat"), QStringLiteral("%1 (%2) S %3 %1 %1 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 100\n")
                                              .arg(pid)
                                              .arg(name)
                                              .arg(parent));
  const QString scope = flatpakID.isEmpty() ? QStringLiteral("session-2.scope")
                                            : QStringLiteral("app.slice/app-flatpak-%1-%2.scope").arg(flatpakID).arg(pid);
  write(folder + QStringLiteral("/cgroup"), QStringLiteral("0::/user.slice/user-1000.slice/user@1000.service/") + scope + QLatin1Char('\n'));
  QFile::link(binaryPath, folder + QStringLiteral("/exe"));
}

void FakeProcTable::remove(int64_t pid) { QDir(dir_.filePath(QString::number(pid))).removeRecursively(); }

}  // namespace minutari::test
