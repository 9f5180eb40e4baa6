#include "tests/system/LibraryImport.h"

namespace minutari::system_test {

bool chooseImport(const ScreenUser& screen, const QString& menuItem, const QString& file) {
  const auto library = screen.openLibrary();
  if (!library) return false;
  const auto importMenu = library->find(QStringLiteral("push button"), QStringLiteral("Import"));
  if (!importMenu || !importMenu->act() || !screen.press(QStringLiteral("menu item"), menuItem)) return false;
  return answerFileDialog(screen.application(), QStringLiteral("Import"), file);
}

std::optional<ShownAlert> importThroughLibrary(const ScreenUser& screen, const QString& menuItem, const QString& file) {
  if (!chooseImport(screen, menuItem, file)) return std::nullopt;
  return takeAlert(screen.application());
}

}  // namespace minutari::system_test
