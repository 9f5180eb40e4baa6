#pragma once

#include <QString>
#include <QUuid>

namespace minutari::app {

// The speaker whose label the user is changing. Every rename gets a fresh id, so asking twice for the same
// speaker still opens the sheet anew.
struct SpeakerRenameTarget {
  QUuid id;
  QString meetingID;
  QString oldName;
};

// The places in the detail column for the panels built apart from the view, in the column's order.
enum class DetailPanelSlot { Tags, CategorySuggestions, Summary, SpeakerSuggestions };

}  // namespace minutari::app
