#include "tests/app/screenshots/Screenshots.h"

namespace minutari::app {

const std::vector<Screenshot>& allScreenshots() {
  // One line per window or state to look at.
  static const std::vector<Screenshot> screenshots{
      {"settings-general", [](fake::FakeCore& core) { return settingsScene(core, 0, 1); }},
      {"settings-transcription", [](fake::FakeCore& core) { return settingsScene(core, 1, 1); }},
      {"settings-summary-off", [](fake::FakeCore& core) { return settingsScene(core, 2, 0); }},
      {"settings-summary-local", [](fake::FakeCore& core) { return settingsScene(core, 2, 1); }},
      {"settings-summary-anthropic", [](fake::FakeCore& core) { return settingsScene(core, 2, 2); }},
      {"settings-summary-openai", [](fake::FakeCore& core) { return settingsScene(core, 2, 3); }},
      {"settings-summary-lmstudio", [](fake::FakeCore& core) { return settingsScene(core, 2, 4); }},
      {"settings-integrations", [](fake::FakeCore& core) { return settingsScene(core, 3, 1); }},
      {"popover-idle", [](fake::FakeCore&) { return popoverScene(Phase::idle, false); }},
      {"popover-preparing", [](fake::FakeCore&) { return popoverScene(Phase::preparing, false); }},
      {"popover-recording", [](fake::FakeCore&) { return popoverScene(Phase::recording, false); }},
      {"popover-stopping", [](fake::FakeCore&) { return popoverScene(Phase::stopping, false); }},
      {"popover-finalizing", [](fake::FakeCore&) { return popoverScene(Phase::finalizing, false); }},
      {"popover-done", [](fake::FakeCore&) { return popoverScene(Phase::done, false); }},
      {"popover-failed", [](fake::FakeCore&) { return popoverScene(Phase::failed, false); }},
      {"popover-banners", [](fake::FakeCore&) { return popoverScene(Phase::recording, true); }},
      {"library-meetings", [](fake::FakeCore& core) { return libraryScene(core, LibraryView::meetings); }},
      {"library-search", [](fake::FakeCore& core) { return libraryScene(core, LibraryView::search); }},
      {"library-bookmarks", [](fake::FakeCore& core) { return libraryScene(core, LibraryView::bookmarks); }},
      {"library-folders", [](fake::FakeCore& core) { return libraryScene(core, LibraryView::folders); }},
  };
  return screenshots;
}

}  // namespace minutari::app
