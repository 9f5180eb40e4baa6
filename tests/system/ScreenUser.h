#pragma once

#include "tests/system/AccessibleApplication.h"
#include "tests/system/UserSession.h"

#include <optional>

namespace minutari::system_test {

// A person in front of one running application: sees its windows and works its controls through the
// accessibility bus, and opens its popover with a click on its tray item.
class ScreenUser {
 public:
  // Waits for the application to show itself on the accessibility bus; see `ready`.
  explicit ScreenUser(const MinutariRun& run);

  bool ready() const { return application_.found(); }
  const AccessibleApplication& application() const { return application_; }

  // The control with `role` and `name` once it shows, in any window of the application.
  std::optional<AccessibleNode> waitFor(const QString& role, const QString& name, int limitMs = 60'000) const;
  // Waits for the control, then works it: a button is pressed, a check box toggled, a menu item chosen.
  bool press(const QString& role, const QString& name, int limitMs = 60'000) const;
  // The showing window named `title`.
  std::optional<AccessibleNode> window(const QString& title, int limitMs = 60'000) const;
  // The popover, opened with a click on the tray item unless it shows already; it holds the "Quit" button.
  std::optional<AccessibleNode> openPopover() const;
  // The popover opened with a click on the tray item with the tray host at `trayPlace` on the screen.
  std::optional<AccessibleNode> openPopoverWithTrayAt(const QPoint& trayPlace) const;
  // The popover opened by a tray host that reports its click at `place` while the pointer is elsewhere.
  std::optional<AccessibleNode> openPopoverReportedAt(const QPoint& place) const;
  // The popover opened with a click of the pointer at `place`, where the item shows in a tray that holds it.
  std::optional<AccessibleNode> openPopoverClickingAt(const QPoint& place) const;
  // The library window, opened with "Open Library" in the popover.
  std::optional<AccessibleNode> openLibrary() const;
  // The settings window, opened with "Settings" in the popover.
  std::optional<AccessibleNode> openSettings() const;
  // "Quit" in the popover, and the application's end: true once it has ended with exit code 0.
  bool quitThroughPopover(MinutariRun& run) const;

 private:
  std::optional<AccessibleNode> popover(const std::function<bool()>& clickTray) const;

  qint64 pid_;
  AccessibleApplication application_;
};

}  // namespace minutari::system_test
