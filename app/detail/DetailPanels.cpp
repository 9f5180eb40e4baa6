#include "app/detail/DetailPanels.h"

#include "app/detail/CategorySuggestionsBanner.h"
#include "app/detail/LibraryDetailView.h"
#include "app/detail/SpeakerRenameSheet.h"
#include "app/detail/SpeakerSuggestionsPanel.h"
#include "app/detail/SummaryPanel.h"
#include "app/detail/TagsPanel.h"
#include "app/shell/UnwritableLibrary.h"

#include <QPointer>

namespace minutari::app {

void installDetailPanels(LibraryDetailView& view, LibraryModel& model, RecordingController& recording,
                         RemindersExporter& reminders) {
  auto* tags = new TagsPanel(model);
  holdBackWhileUnwritable(recording, tags);
  view.setPanel(DetailPanelSlot::Tags, tags);
  view.setPanel(DetailPanelSlot::CategorySuggestions, new CategorySuggestionsBanner(model, recording));
  view.setPanel(DetailPanelSlot::Summary, new SummaryPanel(model, recording, reminders));
  view.setPanel(DetailPanelSlot::SpeakerSuggestions, new SpeakerSuggestionsPanel(model, recording));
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
