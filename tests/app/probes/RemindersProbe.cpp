// Asks for access to the task lists and exports one task on whatever session bus it is given, printing
// what the exporter answered ("access 2", "export 1 Reminders access not granted."); the exporter's log
// goes to the standard error stream. With "threads-at-exit" it sets the application's shared exporter to
// work, lets the application object go, and prints the names of the threads still running then, one a line.
#include "app/library/RemindersExporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

using minutari::app::RemindersExporter;

namespace {

int printThreadsAtExit(int argc, char** argv) {
  {
    QCoreApplication application(argc, argv);
    RemindersExporter::shared().refreshAccess();
  }
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (task == QString::number(QCoreApplication::applicationPid())) continue;
    QFile name(tasks.filePath(task + QStringLiteral("/comm")));
    if (name.open(QIODevice::ReadOnly)) std::printf("%s", name.readAll().constData());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "threads-at-exit") == 0) return printThreadsAtExit(argc, argv);
  QCoreApplication application(argc, argv);
  RemindersExporter exporter;
  exporter.requestAccessIfNeeded([&](bool) {
    std::printf("access %d\n", static_cast<int>(exporter.access()));
    exporter.exportReminder(QStringLiteral("Send the minutes"), QStringLiteral("Weekly"), {}, QStringLiteral("system-task-list"),
                            [&](const std::expected<QString, RemindersExporter::Error>& exported) {
                              if (exported) std::printf("exported %s\n", qPrintable(*exported));
                              else std::printf("export %d %s\n", exported.error().code, qPrintable(exported.error().message));
                              std::printf("access %d\n", static_cast<int>(exporter.access()));
                              application.quit();
                            });
  });
  return application.exec();
}
