#include "tests/system/ShownDialogs.h"

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

std::function<bool(const AccessibleNode&)> ofRole(const QString& role) {
  return [role](const AccessibleNode& node) { return node.role() == role; };
}

}  // namespace

bool answerFileDialog(const AccessibleApplication& application, const QString& accept, const QString& path) {
  const auto dialog = application.waitForWindow(ofRole(QStringLiteral("dialog")), minute);
  if (!dialog) return false;
  const auto fileName = dialog->find(QStringLiteral("text"), QStringLiteral("File name:"));
  const auto button = dialog->find(QStringLiteral("push button"), accept);
  return fileName && button && fileName->setText(path) && button->act();
}

std::optional<ShownAlert> takeAlert(const AccessibleApplication& application) {
  const auto alert = application.waitForWindow(ofRole(QStringLiteral("alert")), minute);
  if (!alert) return std::nullopt;
  ShownAlert shown{.title = alert->name(), .text = {}};
  alert->walk([&](const AccessibleNode& node) {
    if (node.role() == QStringLiteral("label")) shown.text += node.text();
  });
  if (const auto ok = alert->find(QStringLiteral("push button"), QStringLiteral("OK"))) ok->act();
  return shown;
}

}  // namespace minutari::system_test
