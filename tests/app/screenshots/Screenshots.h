#pragma once

#include "app/onboarding/OnboardingSteps.h"
#include "app/platform/permissions/PermissionBackend.h"
#include "app/recording/RecordingStates.h"
#include "tests/app/fake_core/FakeCore.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace minutari::app {

// What a renderer made: the widget to photograph, and whatever must live while it is on screen.
struct Scene {
  QWidget* widget = nullptr;
  std::shared_ptr<void> keepAlive;
  // Whether it keeps work on the pool waiting, as the picture of a check under way does.
  bool holdsWork = false;
  // When set, what the picture waits for beyond the work and events under way, as a load that starts later.
  std::function<bool()> ready;
};

// One picture: its file name (without ".png") and how to make its widget over a fresh stand-in core.
struct Screenshot {
  const char* name;
  std::function<Scene(fake::FakeCore&)> render;
};

// Every picture scripts/screenshots takes, in order.
const std::vector<Screenshot>& allScreenshots();

// What a scene changes of the stand-in core after its own script, before the window is made.
using CoreAdjustment = std::function<void(fake::FakeCore&)>;

// The machine cannot reach the model host: the failure as the core words it.
extern const char* const offlineModelError;
// The semantic-search model missing (`error` empty) or failed with `error`.
CoreAdjustment semanticModel(uint8_t status, const char* error = "");
// The local server's address names a host nothing answers at, and no server runs on this machine.
CoreAdjustment unreachableLocalServer();

// The settings window on its tab `tab`, with summaries made by `backend` (a SummaryBackend code), in the
// user's library or the demo library.
Scene settingsScene(fake::FakeCore& core, int tab, uint8_t backend, const CoreAdjustment& adjust = {},
                    bool demoLibrary = false);

// The onboarding on the page of `step`, every permission answering `answer` (none: still being checked),
// summaries made by `backend` (a SummaryBackend code), the meeting window recorded or not.
Scene onboardingScene(fake::FakeCore& core, OnboardingStep step, std::optional<PermissionAnswer> answer, uint8_t backend,
                      bool recordWindow = true, const CoreAdjustment& adjust = {});

// The meeting detail pane: the placeholder, or a demo meeting with its transcript, bookmarks and a search.
Scene detailScene(fake::FakeCore& core, bool withMeeting);

// The detail of a meeting without a transcript, for each reason it has none; and one whose title runs to
// 10,000 characters with a suggested folder of 300; one whose title needs two lines of the header, tagged
// with short words.
enum class EmptyTranscript { queued, failed, silent, longTexts, shortTags };
Scene emptyTranscriptScene(fake::FakeCore& core, EmptyTranscript why);

// The library window on the demo library: its meetings, a search, the bookmarks, or a folder of an
// expanded folder tree; a search that finds nothing; the window as it first opens on the screen; the
// note sheet of a bookmark; the question before a meeting is deleted; names typed with markup, line breaks,
// right-to-left script, emoji and two thousand characters.
enum class LibraryView {
  meetings,
  search,
  bookmarks,
  folders,
  searchEmpty,
  firstOpen,
  noteSheet,
  deleteQuestion,
  undoDelete,
  typedTexts
};
Scene libraryScene(fake::FakeCore& core, LibraryView view);

// The popover in a phase of the recording, with both banners when `banners` is set.
Scene popoverScene(Phase phase, bool banners);
// The popover after a recording on a machine that cannot reach the model host.
Scene popoverOfflineScene();
// The popover with long texts in every place that shows a failure: each must show whole.
Scene popoverLongTextsScene();
// Done, with the last meeting's summary failed while the popover was closed.
Scene popoverFollowUpFailureScene();
// Recording, with the notes of a "Capture window…" and a "Show Files" that could do nothing.
Scene popoverNotesScene();
// The window picker with three windows of a meeting application, the first selected and focused.
Scene windowPickerScene();

// One panel of the meeting detail pane, over a demo meeting that fills it; the summary panel also after a
// local model server failed the first summary, and after a re-summarize refused for a server out of reach; the
// speaker rename sheet, also for a long label among names typed with markup, a line break and long words.
enum class DetailPanelScene {
  summary,
  summaryServerFailed,
  summaryServerUnreachable,
  tags,
  categorySuggestions,
  speakerSuggestions,
  renameSheet,
  renameSheetTypedNames
};
Scene detailPanelScene(fake::FakeCore& core, DetailPanelScene which);

}  // namespace minutari::app
