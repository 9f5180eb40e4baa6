#pragma once

namespace minutari::app {

class LibraryDetailView;
class LibraryModel;
class RecordingController;
class RemindersExporter;

// Puts the tags, category suggestions, summary and speaker suggestions panels into the view's places, and
// opens the rename sheet whenever the view asks for a speaker to be renamed.
void installDetailPanels(LibraryDetailView& view, LibraryModel& model, RecordingController& recording,
                         RemindersExporter& reminders);

}  // namespace minutari::app
