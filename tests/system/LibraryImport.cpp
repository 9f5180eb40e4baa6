#include "tests/system/LibraryImport.h"

namespace minutari::system_test {

std::optional<ShownAlert> importThroughLibrary(const ScreenUser& screen, const QString& menuItem, const QString& file) {
  const auto library = screen.openLibrary();
  if (!library) return std::nullopt;
  const auto importMenu = library->find(QStringLiteral("push button"), QStringLiteral("Import"));
  if (!importMenu || !importMenu->act() || !screen.press(QStringLiteral("menu item"), menuItem)) return std::nullopt;
  if (!answerFileDialog(screen.application(), QStringLiteral("Import"), file)) return std::nullopt;
  return takeAlert(screen.application());
}

}  // namespace minutari::system_test
