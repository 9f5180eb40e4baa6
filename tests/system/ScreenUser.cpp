#include "tests/system/ScreenUser.h"

#include "tests/system/TrayClick.h"

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

std::function<bool(const AccessibleNode&)> control(const QString& role, const QString& name) {
  return [role, name](const AccessibleNode& node) { return node.role() == role && node.name() == name; };
}

bool holdsQuit(const AccessibleNode& window) {
  return window.find(control(QStringLiteral("push button"), QStringLiteral("Quit"))).has_value();
}

}  // namespace

ScreenUser::ScreenUser(const MinutariRun& run) : pid_(run.pid()), application_(run.pid(), minute) {}

std::optional<AccessibleNode> ScreenUser::waitFor(const QString& role, const QString& name, int limitMs) const {
  return application_.waitForObject(control(role, name), limitMs);
}

bool ScreenUser::press(const QString& role, const QString& name, int limitMs) const {
  const auto found = waitFor(role, name, limitMs);
  return found && found->act();
}

std::optional<AccessibleNode> ScreenUser::window(const QString& title, int limitMs) const {
  return application_.waitForWindow([&](const AccessibleNode& window) { return window.name() == title; }, limitMs);
}

std::optional<AccessibleNode> ScreenUser::popover(const std::function<bool()>& clickTray) const {
  if (!ready()) return std::nullopt;
  for (const AccessibleNode& window : application_.windows()) {
    if (holdsQuit(window)) return window;
  }
  // A click that came while the popover was still coming back by itself closes it again: one more opens it.
  for (int click = 0; click < 2; ++click) {
    if (!clickTray()) return std::nullopt;
    if (auto shown = application_.waitForWindow(holdsQuit, minute)) return shown;
  }
  return std::nullopt;
}

std::optional<AccessibleNode> ScreenUser::openPopover() const {
  return popover([&] { return clickTrayItem(pid_, minute); });
}

std::optional<AccessibleNode> ScreenUser::openPopoverWithTrayAt(const QPoint& trayPlace) const {
  return popover([&] { return clickTrayItemAt(pid_, trayPlace, minute); });
}

std::optional<AccessibleNode> ScreenUser::openPopoverReportedAt(const QPoint& place) const {
  return popover([&] { return activateTrayItemAt(pid_, place, minute); });
}

std::optional<AccessibleNode> ScreenUser::openPopoverClickingAt(const QPoint& place) const {
  return popover([&] { return clickScreenAt(place, minute); });
}

std::optional<AccessibleNode> ScreenUser::openLibrary() const {
  const auto popover = openPopover();
  if (!popover) return std::nullopt;
  const auto open = popover->find(control(QStringLiteral("push button"), QStringLiteral("Open Library")));
  if (!open || !open->act()) return std::nullopt;
  return window(QStringLiteral("Library"));
}

std::optional<AccessibleNode> ScreenUser::openSettings() const {
  const auto popover = openPopover();
  const auto settings = popover ? popover->find(control(QStringLiteral("push button"), QStringLiteral("Settings"))) : std::nullopt;
  if (!settings || !settings->act()) return std::nullopt;
  return window(QStringLiteral("Settings"));
}

bool ScreenUser::quitThroughPopover(MinutariRun& run) const {
  const auto popover = openPopover();
  if (!popover) return false;
  const auto quit = popover->find(control(QStringLiteral("push button"), QStringLiteral("Quit")));
  return quit && quit->act() && run.waitForExit(minute) && run.exitCode() == 0;
}

}  // namespace minutari::system_test
