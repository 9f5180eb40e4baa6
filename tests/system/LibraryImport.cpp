#include "tests/system/LibraryImport.h"

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

std::function<bool(const AccessibleNode&)> ofRole(const QString& role) {
  return [role](const AccessibleNode& node) { return node.role() == role; };
}

}  // namespace

std::optional<ShownAlert> importThroughLibrary(const ScreenUser& screen, const QString& menuItem, const QString& file) {
  const auto library = screen.openLibrary();
  if (!library) return std::nullopt;
  const auto importMenu = library->find(QStringLiteral("push button"), QStringLiteral("Import"));
  if (!importMenu || !importMenu->act() || !screen.press(QStringLiteral("menu item"), menuItem)) return std::nullopt;

  const auto dialog = screen.application().waitForWindow(ofRole(QStringLiteral("dialog")), minute);
  if (!dialog) return std::nullopt;
  const auto fileName = dialog->find(QStringLiteral("text"), QStringLiteral("File name:"));
  const auto accept = dialog->find(QStringLiteral("push button"), QStringLiteral("Import"));
  if (!fileName || !accept || !fileName->setText(file) || !accept->act()) return std::nullopt;

  const auto alert = screen.application().waitForWindow(ofRole(QStringLiteral("alert")), minute);
  if (!alert) return std::nullopt;
  ShownAlert shown{.title = alert->name(), .text = {}};
  alert->walk([&](const AccessibleNode& node) {
    if (node.role() == QStringLiteral("label")) shown.text += node.text();
  });
  if (const auto ok = alert->find(QStringLiteral("push button"), QStringLiteral("OK"))) ok->act();
  return shown;
}

}  // namespace minutari::system_test
