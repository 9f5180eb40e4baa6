#include "tests/system/WindowTour.h"

#include "tests/system/LibraryExport.h"

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

}  // namespace

QString tourWindows(const ScreenUser& screen, const std::function<void(const AccessibleNode& window, const QString& where)>& visit) {
  const auto popover = screen.openPopover();
  if (!popover) return QStringLiteral("the popover did not open");
  visit(*popover, QStringLiteral("popover"));

  const auto library = screen.openLibrary();
  if (!library) return QStringLiteral("the library window did not open");
  if (!takeFirstMeetingRow(*library)) return QStringLiteral("the library lists no meeting");
  // The detail is complete once its last panel shows.
  if (!waitForObject(*library, [](const AccessibleNode& node) { return node.name() == QStringLiteral("Copy transcript"); }, minute)) {
    return QStringLiteral("the meeting's detail did not show");
  }
  visit(*library, QStringLiteral("library"));

  const auto settings = screen.openSettings();
  if (!settings) return QStringLiteral("the settings window did not open");
  const QStringList tabs = namesOf(*settings, QStringLiteral("page tab"));
  if (tabs.isEmpty()) return QStringLiteral("the settings window has no tabs");
  for (const QString& tab : tabs) {
    if (!screen.press(QStringLiteral("page tab"), tab)) return QStringLiteral("the settings tab %1 did not open").arg(tab);
    visit(*settings, QStringLiteral("settings, ") + tab);
  }
  return {};
}

QString tourOnboarding(const AccessibleNode& onboarding,
                       const std::function<void(const AccessibleNode& window, const QString& where)>& visit) {
  constexpr int mostPages = 12;
  for (int page = 1; page <= mostPages; ++page) {
    visit(onboarding, QStringLiteral("onboarding page %1").arg(page));
    const auto forward = onboarding.find([](const AccessibleNode& node) {
      return node.role() == QStringLiteral("push button") &&
             (node.name() == QStringLiteral("Get started") || node.name() == QStringLiteral("Continue"));
    });
    if (!forward || !forward->enabled()) return {};
    // Pressed over the bus, a button clicks a moment later (Qt animates the click), and the next page shows
    // after that: until its words show, the window is still the page that was.
    const QStringList shown = namesOf(onboarding, QStringLiteral("label"));
    if (!forward->act() || !waitUntil([&] { return namesOf(onboarding, QStringLiteral("label")) != shown; }, minute))
      return QStringLiteral("onboarding page %1 did not lead on").arg(page);
  }
  return {};
}

}  // namespace minutari::system_test
