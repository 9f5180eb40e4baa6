#include "tests/system/LibraryExport.h"

#include "tests/system/ShownDialogs.h"

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

}  // namespace

std::optional<AccessibleNode> takeFirstMeetingRow(const AccessibleNode& library) {
  const auto row = waitForObject(library, [](const AccessibleNode& node) { return node.role() == QStringLiteral("list item"); }, minute);
  if (!row || !row->click()) return std::nullopt;
  // The click selects the row and gives its list the keyboard, which the row's state tells.
  if (!waitUntil([&] { return row->selected() && row->focused(); }, minute)) return std::nullopt;
  return row;
}

bool exportFirstMeeting(const ScreenUser& screen, const AccessibleNode& library, const QString& path) {
  return takeFirstMeetingRow(library) && pressKey(QStringLiteral("Menu")) &&
         screen.press(QStringLiteral("menu item"), QStringLiteral("Export…")) &&
         answerFileDialog(screen.application(), QStringLiteral("Save"), path);
}

bool exportSelectedAsBundle(const ScreenUser& screen, const AccessibleNode& library, const QString& path) {
  const auto exportButton = library.find(QStringLiteral("push button"), QStringLiteral("Export selected meetings"));
  return exportButton && exportButton->act() && answerFileDialog(screen.application(), QStringLiteral("Save"), path);
}

}  // namespace minutari::system_test
