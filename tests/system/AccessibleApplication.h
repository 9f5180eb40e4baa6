#pragma once

#include "tests/system/AccessibleTree.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace minutari::system_test {

// One application as a screen reader sees it on the accessibility bus: its windows, and the objects in
// them. Qt leaves its popups out of the application's list of windows, as a screen reader learns of a
// popup only when it shows; so from its construction on, this listens for the objects the application
// shows and keeps the windows they are in.
class AccessibleApplication {
 public:
  // Waits up to `limitMs` for the application with process id `pid` to register on the bus.
  AccessibleApplication(qint64 pid, int limitMs);
  ~AccessibleApplication();
  AccessibleApplication(const AccessibleApplication&) = delete;
  AccessibleApplication& operator=(const AccessibleApplication&) = delete;

  bool found() const { return application_.has_value(); }
  // The windows the application itself lists, showing or not.
  std::vector<AccessibleNode> listedWindows() const;
  // The windows that show now, popups included.
  std::vector<AccessibleNode> windows() const;
  // The first showing window for which `match` holds, waited for up to `limitMs`.
  std::optional<AccessibleNode> waitForWindow(const std::function<bool(const AccessibleNode&)>& match, int limitMs) const;
  // The first showing object in any window for which `match` holds, waited for up to `limitMs`.
  std::optional<AccessibleNode> waitForObject(const std::function<bool(const AccessibleNode&)>& match, int limitMs) const;

 private:
  static void objectShown(void* event, void* self);
  // Adds the windows of the objects shown since the last look to the known ones.
  void placeShownObjects() const;

  qint64 pid_;
  std::optional<AccessibleNode> application_;
  mutable std::vector<AccessibleNode> shownObjects_;
  mutable std::vector<AccessibleNode> shownWindows_;
  void* listener_ = nullptr;
};

}  // namespace minutari::system_test
