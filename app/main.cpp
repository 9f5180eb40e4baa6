// Minutari's entry point: sets the application up and reports which core it runs on. The tray item, the
// popover and the library window join here as they are built.
#include "app/core/CoreValues.h"
#include "app/support/Logging.h"
#include "app/support/ProcessMemory.h"

#include <QApplication>

int main(int argc, char** argv) {
  minutari::app::keepFreedMemoryForReuse();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Minutari"));
  QApplication::setOrganizationName(QStringLiteral("Minutari"));
  QApplication::setApplicationVersion(QStringLiteral(MINUTARI_APP_VERSION));
  minutari::app::applyLogFilterFromEnvironment();
  qCInfo(lcApplication).noquote() << QStringLiteral("Minutari %1, core %2")
                                         .arg(QApplication::applicationVersion(),
                                              minutari::app::takeText(minutari::ffi::core_version()));
  return 0;
}
