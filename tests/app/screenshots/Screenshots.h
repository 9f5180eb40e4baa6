#pragma once

#include "app/recording/RecordingStates.h"
#include "tests/app/fake_core/FakeCore.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace minutari::app {

// What a renderer made: the widget to photograph, and whatever must live while it is on screen.
struct Scene {
  QWidget* widget = nullptr;
  std::shared_ptr<void> keepAlive;
};

// One picture: its file name (without ".png") and how to make its widget over a fresh stand-in core.
struct Screenshot {
  const char* name;
  std::function<Scene(fake::FakeCore&)> render;
};

// Every picture scripts/screenshots takes, in order.
const std::vector<Screenshot>& allScreenshots();

// The settings window on its tab `tab`, with summaries made by `backend` (a SummaryBackend code).
Scene settingsScene(fake::FakeCore& core, int tab, uint8_t backend);

// The library window on the demo library: its meetings, a search, the bookmarks, or a folder of an
// expanded folder tree.
enum class LibraryView { meetings, search, bookmarks, folders };
Scene libraryScene(fake::FakeCore& core, LibraryView view);

// The popover in a phase of the recording, with both banners when `banners` is set.
Scene popoverScene(Phase phase, bool banners);

}  // namespace minutari::app
