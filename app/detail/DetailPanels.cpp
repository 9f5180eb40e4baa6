#include "app/detail/DetailPanels.h"

#include "app/detail/CategorySuggestionsBanner.h"
#include "app/detail/LibraryDetailView.h"
#include "app/detail/NamesFromVideoSection.h"
#include "app/detail/SpeakerRenameSheet.h"
#include "app/detail/SpeakerSuggestionsPanel.h"
#include "app/detail/SummaryPanel.h"
#include "app/detail/TagsPanel.h"
#include "app/library/LibraryModel.h"
#include "app/shell/UnwritableLibrary.h"

#include <QPointer>

namespace minutari::app {

void installDetailPanels(LibraryDetailView& view, LibraryModel& model, RecordingController& recording,
                         RemindersExporter& reminders) {
  auto* tags = new TagsPanel(model);
  holdBackWhileUnwritable(recording, tags);
  view.setPanel(DetailPanelSlot::Tags, tags);
  view.setPanel(DetailPanelSlot::CategorySuggestions, new CategorySuggestionsBanner(model, recording));
  const MeetingLookup meeting = meetingLookup(model);
  view.setPanel(DetailPanelSlot::Summary, new SummaryPanel(model.list(), model.search(), model.selected(), meeting,
                                                           recording, reminders));
  // A name read off the screen is assigned by renaming a speaker, which the sidebar counts: that section keeps
  // the model.
  view.setPanel(DetailPanelSlot::SpeakerSuggestions,
                new SpeakerSuggestionsPanel(model.list(), model.search(), model.selected(), model.catalog(), meeting,
                                            recording, new NamesFromVideoSection(model)));
  // One sheet at a time: a new request replaces the open sheet, as every request is a rename of its own.
  auto open = std::make_shared<QPointer<SpeakerRenameSheet>>();
  QObject::connect(&view, &LibraryDetailView::speakerRenameRequested, &view,
                   [&view, &model, open](const SpeakerRenameTarget& target) {
                     if (*open) (*open)->close();
                     auto* sheet = new SpeakerRenameSheet(model, target, &view);
                     sheet->setAttribute(Qt::WA_DeleteOnClose);
                     *open = sheet;
                     sheet->open();
                   });
}

}  // namespace minutari::app
