#include "tests/app/screenshots/Screenshots.h"

namespace minutari::app {

const std::vector<Screenshot>& allScreenshots() {
  // One line per window or state to look at.
  static const std::vector<Screenshot> screenshots{
      {"popover-idle", [](fake::FakeCore&) { return popoverScene(Phase::idle, false); }},
      {"popover-preparing", [](fake::FakeCore&) { return popoverScene(Phase::preparing, false); }},
      {"popover-recording", [](fake::FakeCore&) { return popoverScene(Phase::recording, false); }},
      {"popover-stopping", [](fake::FakeCore&) { return popoverScene(Phase::stopping, false); }},
      {"popover-finalizing", [](fake::FakeCore&) { return popoverScene(Phase::finalizing, false); }},
      {"popover-done", [](fake::FakeCore&) { return popoverScene(Phase::done, false); }},
      {"popover-failed", [](fake::FakeCore&) { return popoverScene(Phase::failed, false); }},
      {"popover-banners", [](fake::FakeCore&) { return popoverScene(Phase::recording, true); }},
  };
  return screenshots;
}

}  // namespace minutari::app
