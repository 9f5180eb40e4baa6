#include "app/browser/MeetingFiling.h"

#include "app/bridge/CoreValues.h"
#include "app/library/LibraryModel.h"
#include "app/support/Logging.h"

namespace minutari::app {

bool moveMeetingToFolder(LibraryModel& model, const QString& meetingID, int64_t folderID) {
  if (!takeResult(ffi::library_move_meeting_to_folder(meetingID.toStdString(), folderID),
                  u"library_move_meeting_to_folder")
           .ok) {
    return false;
  }
  model.refreshMeetings();
  return true;
}

}  // namespace minutari::app
