// Asks for access to the task lists and exports one task on whatever session bus it is given, printing
// what the exporter answered ("access 2", "export 1 Reminders access not granted."); the exporter's log
// goes to the standard error stream.
#include "app/library/RemindersExporter.h"

#include <QCoreApplication>

#include <cstdio>

using minutari::app::RemindersExporter;

int main(int argc, char** argv) {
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
